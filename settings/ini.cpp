// The INI format on a file's bytes: its lines parsed, a value looked up,
// a key set, and the bytes written back.
#include "settings/ini.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace settings::ini {
namespace {

// Splits a file's bytes into lines, finds and changes values in them, and joins them again. The
// constructor cuts the lines and each Line works out its own kind and the offsets of its name and
// value; value() and setValue() both go through locate(), and text() puts the lines back together.
// The lines are views into bytes_ or added_, so bytes_ must not change after the constructor, nor
// may an entry of added_ be changed or removed.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Where the bytes of `s` from `begin` to `end`, without the blanks around
// them, start, and how many they are.
std::pair<size_t, size_t> trimmedPart(std::string_view s, size_t begin, size_t end) {
  while (begin < end && isBlank(s[begin])) ++begin;
  while (end > begin && isBlank(s[end - 1])) --end;
  // For "  a b " as a whole this is {2, 3}; a part of blanks alone gives a size of 0.
  return {begin, end - begin};
}

// Only A to Z change, so the bytes of UTF-8 letters beyond ASCII have to match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool isQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

std::string_view Document::endText(End end) {
  switch (end) {
    case End::Lf:
      return "\n";
    case End::CrLf:
      return "\r\n";
    case End::Cr:
      return "\r";
    case End::None:
      break;
  }
  return "";
}

Document::Line::Line(std::string_view lineText, End lineEnd) : text(lineText), end(lineEnd) {
  const std::string_view s = text;
  const auto [begin, size] = trimmedPart(s, 0, s.size());
  // The kind stays Blank, which locate() passes over when it looks for the section's last filled
  // line.
  if (size == 0) return;
  const std::string_view trimmed = s.substr(begin, size);
  const size_t close = trimmed.rfind(']');
  const size_t eq = trimmed.find('=');
  // The header test comes first, so "[a=b]" is a section, while "[a=b" without a bracket at its
  // end is a key line named "[a".
  if (trimmed.front() == '[' && close != std::string_view::npos && close > 0) {
    kind = Kind::Section;
    // In "[ Main ]" the part from 1 to 7 is trimmed to offset 2, size 4.
    std::tie(nameBegin, nameSize) = trimmedPart(s, begin + 1, begin + close);
  } else if (eq != std::string_view::npos) {
    kind = Kind::Key;
    std::tie(nameBegin, nameSize) = trimmedPart(s, begin, begin + eq);
    // Offsets count from the start of the untrimmed text, hence the added `begin`. The first "="
    // divides the line, so "a=b=c" has the value "b=c".
    std::tie(valueBegin, valueSize) = trimmedPart(s, begin + eq + 1, begin + size);
  } else {
    kind = Kind::Other;
  }
}

Document::Document(std::string_view file) {
  if (file.starts_with(kBom)) {
    bom_ = kBom;
    file.remove_prefix(kBom.size());
  }
  bytes_ = file;
  // The views must be of the document's own copy, as the caller's bytes may be gone later.
  const std::string_view bytes = bytes_;
  crEnds_ =
      bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos;
  const char endChar = crEnds_ ? '\r' : '\n';
  // With room for the few lines that a save adds, so that they do not make
  // a copy of all the others.
  lines_.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), endChar)) + 8);
  size_t pos = 0;
  // A file that is empty, or only a byte-order mark, still has its one
  // (empty) line, so that an insertion point exists.
  do {
    const size_t stop = bytes.find(endChar, pos);
    if (stop == std::string_view::npos) {
      lines_.emplace_back(bytes.substr(pos), End::None);
      break;
    }
    // The test against `pos` keeps the look back inside this line, and inside the file when it
    // starts with an LF.
    const bool crLf = !crEnds_ && stop > pos && bytes[stop - 1] == '\r';
    const size_t textEnd = crLf ? stop - 1 : stop;
    lines_.emplace_back(bytes.substr(pos, textEnd - pos), crEnds_ ? End::Cr
                                                          : crLf  ? End::CrLf
                                                                  : End::Lf);
    // A line end that closes the file starts no further line: "a\n" is one line, "a\nb" two, the
    // second with End::None.
    pos = stop + 1;
  } while (pos < bytes.size());

  if (lines_.front().end != End::None) newEnd_ = lines_.front().end;
}

// A deque leaves its entries where they are when it grows at the end, so views handed out earlier
// stay valid; a vector would move the strings.
std::string_view Document::holdText(std::string text) {
  return added_.emplace_back(std::move(text));
}

Document::Place Document::locate(std::string_view section, std::string_view key) const {
  Place place;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (!place.section) {
      // The header counts as filled, so a key added to an empty section goes right below it.
      if (line.kind == Line::Kind::Section && sameName(line.name(), section))
        place.section = place.lastFilled = i;
      continue;
    }
    // The search ends at the next header, even one of the same name.
    if (line.kind == Line::Kind::Section) break;
    if (line.kind != Line::Kind::Blank) place.lastFilled = i;
    if (line.kind == Line::Kind::Key && sameName(line.name(), key)) {
      place.key = i;
      break;
    }
  }
  return place;
}

std::optional<std::string> Document::value(std::string_view section, std::string_view key) const {
  const Place place = locate(section, key);
  if (!place.key) return std::nullopt;
  std::string_view value = lines_[*place.key].value();
  // The size test keeps a lone quote from counting as both ends of a pair.
  if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Lines added after line `index`, which may be the file's last and unended.
void Document::insertAfter(size_t index, std::initializer_list<std::string_view> texts) {
  Line& after = lines_[index];
  // An unended last line needs an end before another can follow. The single empty line of an empty
  // file gets none, or the file would start with a blank line. This is done before the insert,
  // which may move the lines and leave `after` dangling.
  if (after.end == End::None && !after.text.empty()) after.end = newEnd_;
  std::vector<Line> added;
  for (const std::string_view text : texts) added.emplace_back(text, newEnd_);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index + 1), added.begin(),
                added.end());
}

// `value` goes in unchecked, so callers pass it through storableValue() first where it may hold
// line ends, outer blanks or quotes.
void Document::setValue(std::string_view section, std::string_view key, std::string_view value) {
  std::string keyLine;
  keyLine.reserve(key.size() + 1 + value.size());
  keyLine.append(key).append("=").append(value);

  const Place place = locate(section, key);
  if (place.key) {
    Line& line = lines_[*place.key];
    // Keeping the old end leaves an unended last line unended.
    line = Line(holdText(std::move(keyLine)), line.end);
  } else if (place.section) {
    // In "[A]", "x=1", a blank line, "[B]", a new key of A goes after "x=1", and the blank line
    // still parts the sections.
    insertAfter(place.lastFilled, {holdText(std::move(keyLine))});
  } else {
    std::string header;
    header.append("[").append(section).append("]");
    insertAfter(lines_.size() - 1, {holdText(std::move(header)), holdText(std::move(keyLine))});
  }
}

std::optional<std::string> Document::storableValue(std::string_view value) const {
  if (value.find('\n') != std::string_view::npos) return std::nullopt;
  if (crEnds_ && value.find('\r') != std::string_view::npos) return std::nullopt;
  const bool trimmedAway = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
  // value() removes one pair, so 'x' in single quotes is stored as "'x'" and comes back with its
  // own quotes. A quote at one end only is left alone there and needs no wrapping.
  const bool looksQuoted =
      value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
  if (!trimmedAway && !looksQuoted) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted.append("\"").append(value).append("\"");
  return quoted;
}

std::string Document::text() const {
  size_t size = bom_.size();
  for (const Line& line : lines_) size += line.text.size() + endText(line.end).size();
  std::string out;
  out.reserve(size);
  out.append(bom_);
  // Each line goes out with the end it was read with, so an unedited document gives back the same
  // bytes.
  for (const Line& line : lines_) out.append(line.text).append(endText(line.end));
  return out;
}

}  // namespace settings::ini
