#include "settings/ini.h"

#include <cstddef>
#include <iterator>
#include <tuple>
#include <utility>

namespace settings::ini {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Where the bytes of `s` from `begin` to `end`, without the blanks around
// them, start, and how many they are.
std::pair<size_t, size_t> trimmedPart(std::string_view s, size_t begin, size_t end) {
  while (begin < end && isBlank(s[begin])) ++begin;
  while (end > begin && isBlank(s[end - 1])) --end;
  return {begin, end - begin};
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

Document::Line::Line(std::string lineText, std::string_view lineEnd)
    : text(std::move(lineText)), end(lineEnd) {
  const std::string_view s = text;
  const auto [begin, size] = trimmedPart(s, 0, s.size());
  if (size == 0) return;
  const std::string_view trimmed = s.substr(begin, size);
  const size_t close = trimmed.rfind(']');
  const size_t eq = trimmed.find('=');
  if (trimmed.front() == '[' && close != std::string_view::npos && close > 0) {
    kind = Section;
    std::tie(nameBegin, nameSize) = trimmedPart(s, begin + 1, begin + close);
  } else if (eq != std::string_view::npos) {
    kind = Key;
    std::tie(nameBegin, nameSize) = trimmedPart(s, begin, begin + eq);
    std::tie(valueBegin, valueSize) = trimmedPart(s, begin + eq + 1, begin + size);
  } else {
    kind = Other;
  }
}

Document::Document(std::string_view file) {
  if (file.starts_with(kBom)) {
    bom_ = kBom;
    file.remove_prefix(kBom.size());
  }
  crEnds_ = file.find('\n') == std::string_view::npos && file.find('\r') != std::string_view::npos;
  const char endChar = crEnds_ ? '\r' : '\n';
  size_t pos = 0;
  // A file that is empty, or only a byte-order mark, still has its one
  // (empty) line, so that an insertion point exists.
  do {
    const size_t stop = file.find(endChar, pos);
    if (stop == std::string_view::npos) {
      lines_.emplace_back(std::string(file.substr(pos)), "");
      break;
    }
    const bool crLf = !crEnds_ && stop > pos && file[stop - 1] == '\r';
    const size_t textEnd = crLf ? stop - 1 : stop;
    lines_.emplace_back(std::string(file.substr(pos, textEnd - pos)), crEnds_ ? "\r"
                                                                      : crLf  ? "\r\n"
                                                                              : "\n");
    pos = stop + 1;
  } while (pos < file.size());

  newEnd_ = lines_.front().end.empty() ? "\r\n" : lines_.front().end;
}

Document::Place Document::locate(std::string_view section, std::string_view key) const {
  Place place;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (!place.section) {
      if (line.kind == Line::Section && sameName(line.name(), section))
        place.section = place.lastFilled = i;
      continue;
    }
    if (line.kind == Line::Section) break;
    if (line.kind != Line::Blank) place.lastFilled = i;
    if (line.kind == Line::Key && sameName(line.name(), key)) {
      place.key = i;
      break;
    }
  }
  return place;
}

std::optional<std::string> Document::Value(std::string_view section, std::string_view key) const {
  const Place place = locate(section, key);
  if (!place.key) return std::nullopt;
  std::string_view value = lines_[*place.key].value();
  if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Lines added after line `index`, which may be the file's last and unended.
void Document::insertAfter(size_t index, std::vector<Line> added) {
  Line& after = lines_[index];
  if (after.end.empty() && !after.text.empty()) after.end = newEnd_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index + 1),
                std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void Document::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  std::string keyLine;
  keyLine.reserve(key.size() + 1 + value.size());
  keyLine.append(key).append("=").append(value);

  const Place place = locate(section, key);
  if (place.key) {
    Line& line = lines_[*place.key];
    line = Line(std::move(keyLine), line.end);
  } else if (place.section) {
    std::vector<Line> added;
    added.emplace_back(std::move(keyLine), newEnd_);
    insertAfter(place.lastFilled, std::move(added));
  } else {
    std::string header;
    header.append("[").append(section).append("]");
    std::vector<Line> added;
    added.emplace_back(std::move(header), newEnd_);
    added.emplace_back(std::move(keyLine), newEnd_);
    insertAfter(lines_.size() - 1, std::move(added));
  }
}

std::optional<std::string> Document::StorableValue(std::string_view value) const {
  if (value.find('\n') != std::string_view::npos) return std::nullopt;
  if (crEnds_ && value.find('\r') != std::string_view::npos) return std::nullopt;
  const bool trimmedAway = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
  const bool looksQuoted =
      value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
  if (!trimmedAway && !looksQuoted) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted.append("\"").append(value).append("\"");
  return quoted;
}

std::string Document::Text() const {
  size_t size = bom_.size();
  for (const Line& line : lines_) size += line.text.size() + line.end.size();
  std::string out;
  out.reserve(size);
  out.append(bom_);
  for (const Line& line : lines_) out.append(line.text).append(line.end);
  return out;
}

}  // namespace settings::ini
