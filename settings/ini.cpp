#include "settings/ini.h"

#include <vector>

namespace settings::ini {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

struct Line {
  enum Kind { Blank, Section, Key, Other };
  size_t begin;  // first byte of the line (after a byte-order mark)
  size_t end;    // end of its text, before CR LF or LF
  size_t next;   // first byte of the next line
  Kind kind;
  std::string_view name;   // of a section or a key, trimmed
  std::string_view value;  // of a key, trimmed, quotes still on
};

std::vector<Line> splitLines(std::string_view file) {
  std::vector<Line> lines;
  size_t pos = file.starts_with(kBom) ? kBom.size() : 0;
  // A file that is only a byte-order mark still has its one (empty) line, so
  // that an insertion point exists after it.
  do {
    Line line{};
    line.begin = pos;
    const size_t lf = file.find('\n', pos);
    if (lf == std::string_view::npos) {
      line.end = line.next = file.size();
    } else {
      line.end = lf > pos && file[lf - 1] == '\r' ? lf - 1 : lf;
      line.next = lf + 1;
    }
    const std::string_view text = trimmed(file.substr(pos, line.end - pos));
    const size_t close = text.rfind(']');
    const size_t eq = text.find('=');
    if (text.empty()) {
      line.kind = Line::Blank;
    } else if (text.front() == '[' && close != std::string_view::npos && close > 0) {
      line.kind = Line::Section;
      line.name = trimmed(text.substr(1, close - 1));
    } else if (eq != std::string_view::npos) {
      line.kind = Line::Key;
      line.name = trimmed(text.substr(0, eq));
      line.value = trimmed(text.substr(eq + 1));
    } else {
      line.kind = Line::Other;
    }
    lines.push_back(line);
    pos = line.next;
  } while (pos < file.size());
  return lines;
}

// Where a key is, or would go.
struct Place {
  std::optional<size_t> section;  // index of the section's header line
  std::optional<size_t> key;      // index of the key's line
  size_t lastFilled = 0;          // the section's last non-blank line
};

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (!place.section) {
      if (line.kind == Line::Section && sameName(line.name, section))
        place.section = place.lastFilled = i;
      continue;
    }
    if (line.kind == Line::Section) break;
    if (line.kind != Line::Blank) place.lastFilled = i;
    if (line.kind == Line::Key && sameName(line.name, key)) {
      place.key = i;
      break;
    }
  }
  return place;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

std::optional<std::string> ReadValue(std::string_view file, std::string_view section,
                                     std::string_view key) {
  const std::vector<Line> lines = splitLines(file);
  const Place place = locate(lines, section, key);
  if (!place.key) return std::nullopt;
  std::string_view value = lines[*place.key].value;
  if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::string WriteValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) {
  const std::vector<Line> lines = splitLines(file);
  const Place place = locate(lines, section, key);
  const std::string_view eol = LineEnd(file);

  std::string keyLine;
  keyLine.append(key).append("=").append(value);

  std::string out;
  out.reserve(file.size() + keyLine.size() + section.size() + 8);
  if (place.key) {
    const Line& line = lines[*place.key];
    out.append(file.substr(0, line.begin)).append(keyLine).append(file.substr(line.end));
    return out;
  }

  // Inserted after line `after`, which may be the file's last and unended.
  auto insertAfter = [&](const Line& after, std::string_view text) {
    out.append(file.substr(0, after.next));
    if (after.next == after.end && after.end > after.begin) out.append(eol);
    out.append(text);
    out.append(file.substr(after.next));
  };

  if (place.section) {
    insertAfter(lines[place.lastFilled], keyLine.append(eol));
  } else {
    std::string text;
    text.append("[").append(section).append("]").append(eol).append(keyLine).append(eol);
    insertAfter(lines.back(), text);
  }
  return out;
}

std::optional<std::string> StorableValue(std::string_view value) {
  if (value.find('\n') != std::string_view::npos) return std::nullopt;
  const bool trimmedAway = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
  const bool looksQuoted =
      value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
  if (!trimmedAway && !looksQuoted) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted.append("\"").append(value).append("\"");
  return quoted;
}

std::string_view LineEnd(std::string_view file) {
  const size_t lf = file.find('\n');
  if (lf != std::string_view::npos && (lf == 0 || file[lf - 1] != '\r')) return "\n";
  return "\r\n";
}

}  // namespace settings::ini
