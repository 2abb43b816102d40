// The settings file's reader and writer on arbitrary bytes, against a plain
// reading of the same rules written out here:
// - loading gives the values that the plain reading finds, the integers
//   converted by a plain integer rule (std::from_chars), which must also
//   agree with settings::parseInt on the bytes themselves;
// - saving what was loaded keeps every line that is not one of the three
//   keys in the first [Dravik] section byte for byte and in order, writes
//   each of the three keys once, loads back the same values and is settled
//   (a second save changes nothing).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "drill/cp1251.h"
#include "drill/drillsettings.h"
#include "fuzz/check.h"
#include "settings/settingsfile.h"

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kKeys[] = {"TimeLimit_Min", "TimeLimit_Sec", "Words_File"};

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct PlainLine {
  std::string_view text, end;
  bool header = false, key = false;
  std::string_view name, value;
  bool ours = false;  // one of the three keys in the first [Dravik] section
};

// The lines after a byte-order mark: ended by LF (with the CR before it), or
// in a file with no LF by CR.
std::vector<PlainLine> plainLines(std::string_view file) {
  if (file.starts_with(kBom)) file.remove_prefix(kBom.size());
  const bool crEnds = file.find('\n') == file.npos && file.find('\r') != file.npos;
  std::vector<PlainLine> lines;
  size_t pos = 0;
  while (pos < file.size()) {
    PlainLine line;
    size_t stop = file.find(crEnds ? '\r' : '\n', pos);
    if (stop == file.npos) {
      line.text = file.substr(pos);
      pos = file.size();
    } else {
      size_t textEnd = stop;
      if (!crEnds && textEnd > pos && file[textEnd - 1] == '\r') --textEnd;
      line.text = file.substr(pos, textEnd - pos);
      line.end = file.substr(textEnd, stop + 1 - textEnd);
      pos = stop + 1;
    }
    const std::string_view t = trim(line.text);
    const size_t close = t.rfind(']');
    if (!t.empty() && t[0] == '[' && close != t.npos && close > 0) {
      line.header = true;
      line.name = trim(t.substr(1, close - 1));
    } else if (const size_t eq = t.find('='); eq != t.npos) {
      line.key = true;
      line.name = trim(t.substr(0, eq));
      line.value = trim(t.substr(eq + 1));
    }
    lines.push_back(line);
  }
  bool inFirst = false, seen = false;
  for (PlainLine& line : lines) {
    if (line.header) {
      inFirst = !seen && sameName(line.name, "Dravik");
      seen = seen || inFirst;
      continue;
    }
    for (const std::string_view key : kKeys)
      line.ours = line.ours || (inFirst && line.key && sameName(line.name, key));
  }
  return lines;
}

bool hasSection(const std::vector<PlainLine>& lines) {
  for (const PlainLine& line : lines)
    if (line.header && sameName(line.name, "Dravik")) return true;
  return false;
}

size_t ourCount(const std::vector<PlainLine>& lines, std::string_view key) {
  size_t n = 0;
  for (const PlainLine& line : lines) n += line.ours && sameName(line.name, key);
  return n;
}

std::optional<std::string> plainValue(const std::vector<PlainLine>& lines, std::string_view key) {
  for (const PlainLine& line : lines) {
    if (!line.ours || !sameName(line.name, key)) continue;
    std::string_view v = line.value;
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
      v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return std::nullopt;
}

std::string cut(std::string s) {
  if (s.size() > 2047) s.resize(2047);
  return s;
}

std::optional<uint32_t> plainInt(std::string_view t) {
  while (t.starts_with(' ')) t.remove_prefix(1);
  bool negative = false;
  if (t.starts_with('+') || t.starts_with('-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (t.starts_with("0x") || t.starts_with("0X")) {
    base = 16;
    t.remove_prefix(2);
  } else if (t.starts_with('$') || t.starts_with('x') || t.starts_with('X')) {
    base = 16;
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  if (v > limit) return std::nullopt;
  return negative ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
}

bool same(const drill::DrillSettings& a, const drill::DrillSettings& b) {
  return a.LimitMin == b.LimitMin && a.LimitSec == b.LimitSec && a.WordsFile == b.WordsFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  CHECK(settings::parseInt(file) == plainInt(file));

  drill::DrillSettings loaded;
  settings::loadFromBytes(loaded, file);
  const std::vector<PlainLine> before = plainLines(file);
  const drill::DrillSettings defaults;
  const auto plainNumber = [&](std::string_view key, uint32_t fallback) {
    const std::optional<std::string> v = plainValue(before, key);
    return v ? plainInt(cut(*v)).value_or(fallback) : fallback;
  };
  CHECK(loaded.LimitMin == plainNumber(kKeys[0], defaults.LimitMin));
  CHECK(loaded.LimitSec == plainNumber(kKeys[1], defaults.LimitSec));
  const std::optional<std::string> words = plainValue(before, kKeys[2]);
  CHECK(loaded.WordsFile == (words ? cut(cp1251::fromOutsideText(*words)) : defaults.WordsFile));

  // A loaded WordsFile never holds a line end, so it can always be written.
  const auto saved = settings::saveToBytes(loaded, file);
  CHECK(saved.has_value());
  CHECK(file.starts_with(kBom) == saved->starts_with(kBom));

  // Every line but ours kept, in order; a missing section added at the end;
  // only the file's last line may gain a line end.
  const std::vector<PlainLine> after = plainLines(*saved);
  std::vector<PlainLine> kept, written;
  for (const PlainLine& line : before)
    if (!line.ours) kept.push_back(line);
  for (const PlainLine& line : after)
    if (!line.ours) written.push_back(line);
  const bool added = !hasSection(before);
  CHECK(written.size() == kept.size() + added);
  for (size_t i = 0; i < kept.size(); ++i) {
    // The same bytes, though a CR that ended the last line may now be the
    // start of its CR LF.
    const std::string was = std::string(kept[i].text).append(kept[i].end);
    const std::string is = std::string(written[i].text).append(written[i].end);
    CHECK(kept[i].end.empty() ? is.starts_with(was) : is == was);
  }
  if (added) CHECK(written.back().header && written.back().name == "Dravik");
  for (const std::string_view key : kKeys)
    CHECK(ourCount(after, key) == std::max<size_t>(ourCount(before, key), 1));

  drill::DrillSettings reloaded{7, 7, "?"};
  settings::loadFromBytes(reloaded, *saved);
  CHECK(same(loaded, reloaded));
  CHECK(settings::saveToBytes(reloaded, *saved) == saved);
  return 0;
}
