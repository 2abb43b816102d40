// The lines-file reader against a plain byte-by-byte reading of the same
// rules: the same entries, none holding a line end or a Ctrl+Z, and the
// entries joined back never longer than the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "drill/cp1251.h"
#include "drill/lines.h"
#include "drill/linesfile.h"

namespace {

std::vector<std::string> PlainReading(std::string_view bytes) {
  const std::string text = cp1251::FromOutsideText(bytes);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  drill::LineList lines;
  drill::ParseLines(bytes, lines);

  const std::vector<std::string> expected = PlainReading(bytes);
  if (lines.Count() != expected.size()) std::abort();
  uint64_t joined = 0;
  for (size_t i = 0; i < lines.Count(); ++i) {
    const std::string_view entry = lines[i];
    if (entry != expected[i]) std::abort();
    if (entry.find_first_of("\r\n\x1A") != std::string_view::npos) std::abort();
    joined += entry.size() + (i > 0 ? 1 : 0);
  }
  if (joined > size || joined != lines.Chars() + (lines.Count() ? lines.Count() - 1 : 0))
    std::abort();
  return 0;
}
