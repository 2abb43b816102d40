// The load that Start runs (the file, the reader, the parse and the shuffle)
// against a plain byte-by-byte reading of the same rules: the same entries,
// in the order of the fixed shuffle's exchanges, the file's last line never
// last, none holding a line end or a Ctrl+Z, and the characters counted
// right. One line list serves every input, cleared in between, as the
// program's list serves one Start after another.
//
// Inputs above 64 KiB reach the parts that only big files have (the
// estimate of the lines from a sample, the conversion in parts): run it with
// -max_len=262144 or more; the big seeds in the corpus also raise libFuzzer's
// own choice.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "drill/cp1251.h"
#include "drill/lines.h"
#include "drill/linesfile.h"
#include "tests/support/tempfolder.h"

namespace {

std::vector<std::string> plainReading(std::string_view bytes) {
  const std::string text = cp1251::fromOutsideText(bytes);
  const size_t n = text.size();
  std::vector<std::string> entries;
  size_t i = 0;
  while (i < n && text[i] != '\x1A') {
    std::string entry;
    for (;;) {
      if (i == n) {
        entries.push_back(entry);
        return entries;
      }
      const char c = text[i];
      if (c == '\n') {
        ++i;
        break;
      }
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
        i += 2;
        break;
      }
      if (c == '\r') {  // a CR alone is dropped
        ++i;
        continue;
      }
      if (c == '\x1A') {
        for (++i; i < n && text[i] != '\n' && text[i] != '\x1A'; ++i) {
        }
        if (i == n || text[i] == '\x1A') {
          entries.push_back(entry);
          return entries;
        }
        ++i;
        break;
      }
      entry += c;
      ++i;
    }
    entries.push_back(entry);
  }
  return entries;
}

void writeFile(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) std::abort();
    done += static_cast<size_t>(put);
  }
  ::close(fd);
}

// The order the fixed exchanges give N entries under `seed`: where each
// entry of the file ends up, read through a list of the entries' numbers.
std::vector<size_t> shuffledOrder(size_t n, uint64_t seed) {
  drill::LineList numbers;
  for (size_t i = 0; i < n; ++i) numbers.Add(std::to_string(i));
  drill::shuffleLines(numbers, seed);
  std::vector<size_t> order;
  for (size_t i = 0; i < n; ++i) order.push_back(std::stoul(std::string(numbers[i])));
  return order;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A folder of its own for the one file every input is written to.
  static const testing_support::TempFolder made("fuzz-lines");
  static const std::string folder = made.slashed();
  static drill::LineList lines;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  writeFile(folder + "words.txt", bytes);
  uint64_t seed = size;
  for (const unsigned char c : bytes.substr(0, 16)) seed = seed * 131 + c;

  lines.Clear();
  drill::loadLines(lines, folder, "words.txt", seed);

  const std::vector<std::string> expected = plainReading(bytes);
  const size_t n = expected.size();
  if (lines.Count() != n) std::abort();
  const std::vector<size_t> order = shuffledOrder(n, seed);
  std::vector<size_t> seen = order;
  std::sort(seen.begin(), seen.end());
  for (size_t i = 0; i < n; ++i)
    if (seen[i] != i) std::abort();                   // a permutation
  if (n >= 2 && order[n - 1] == n - 1) std::abort();  // the file's last line is never last
  uint64_t chars = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view entry = lines[i];
    if (entry != expected[order[i]]) std::abort();
    if (entry.find_first_of("\r\n\x1A") != std::string_view::npos) std::abort();
    chars += entry.size();
  }
  if (chars != lines.chars() || chars + (n ? n - 1 : 0) > size) std::abort();
  return 0;
}
