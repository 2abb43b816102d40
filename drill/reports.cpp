// The statistics' text and the text of the line list.
#include "drill/reports.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "drill/cp1251.h"

namespace drill {
namespace {

// Two significant digits of a positive quotient and its power of ten:
// the value is (first + second / 10) * 10^power.
struct TwoDigits {
  int first;
  int second;
  int power;
};

// The quotient is rounded to 18 significant digits first; the two digits
// are then judged on those, half a unit of the second digit or more
// rounding it up, less being cut.
TwoDigits roundToTwoDigits(long double q) {
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, q, std::chars_format::scientific, 17);
  const std::string_view text(buf, r.ptr - buf);  // d.ddddddddddddddddde[+-]pp
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int power = 0;
  const std::string_view exponent = text.substr(e + 1);
  const size_t sign = exponent.front() == '+' ? 1 : 0;
  std::from_chars(exponent.data() + sign, exponent.data() + exponent.size(), power);

  int two = (digits[0] - '0') * 10 + (digits[1] - '0');
  if (digits[2] >= '5') ++two;
  if (two == 100) {  // 9.95 becomes 10: one more power of ten
    two = 10;
    ++power;
  }
  return {two / 10, two % 10, power};
}

}  // namespace

std::string formatSpeed(int64_t typedChars, uint32_t elapsed, char sep) {
  const long double q = static_cast<long double>(typedChars) / static_cast<long double>(elapsed);
  if (!(q > 0)) return "0";
  const TwoDigits d = roundToTwoDigits(q);
  const char first = static_cast<char>('0' + d.first);
  const char second = static_cast<char>('0' + d.second);

  std::string out;
  if (d.power >= -4 && d.power <= 1) {  // from 0.0001 up to below 100: fixed
    if (d.power == 1) {
      out += first;
      out += second;
    } else if (d.power == 0) {
      out += first;
      if (d.second != 0) {
        out += sep;
        out += second;
      }
    } else {
      out += '0';
      out += sep;
      out.append(static_cast<size_t>(-d.power - 1), '0');
      out += first;
      if (d.second != 0) out += second;
    }
  } else {
    out += first;
    if (d.second != 0) {
      out += sep;
      out += second;
    }
    out += 'E';
    out += std::to_string(d.power);
  }
  return out;
}

std::string statsText(uint64_t fileChars, int64_t typedChars, uint32_t elapsed, char sep) {
  static const std::string title = cp1251::fromUtf8("Статистика: ");
  static const std::string chars = cp1251::fromUtf8("Колич. символов в Бд: ");
  static const std::string typed = cp1251::fromUtf8("Колич. введенных символов: ");
  static const std::string speed = cp1251::fromUtf8("Ср. скорость: ");
  static const std::string unit = cp1251::fromUtf8(" симв./сек");
  std::string text = title;
  text += '\r';
  text += chars;
  text += std::to_string(fileChars);
  text += '\r';
  text += typed;
  text += std::to_string(typedChars);
  text += '\r';
  text += speed;
  text += formatSpeed(typedChars, elapsed, sep);
  text += unit;
  return text;
}

namespace {

const std::string& lineListTitle() {
  static const std::string title = cp1251::fromUtf8("Строки из Бд: ");
  return title;
}
constexpr std::string_view kSeparator = ", ";
// Entries a call of writeJoined writes: few enough to look at the bytes
// written often, many enough that its fetching ahead pays.
constexpr size_t kEntriesAtOnce = 1024;

}  // namespace

LineListParts::LineListParts(const LineList& lines)
    : lines_(lines),
      // The text's exact size is known: the title, the entries, the
      // separators between them and the full stop.
      bound_(lineListTitle().size() +
             (lines.Count() == 0 ? 0 : lines.chars() + kSeparator.size() * (lines.Count() - 1)) +
             1) {
  static_assert(LineList::kJoinSlack <= kSlack);
}

char* LineListParts::write(char* to, size_t bytes) {
  if (done_) return to;
  char* const from = to;
  if (!titled_) {
    std::memcpy(to, lineListTitle().data(), lineListTitle().size());
    to += lineListTitle().size();
    titled_ = true;
  }
  while (next_ < lines_.Count() && size_t(to - from) < bytes) {
    const size_t last = std::min(lines_.Count(), next_ + kEntriesAtOnce);
    to = lines_.writeJoined(to, kSeparator, next_, last);
    next_ = last;
  }
  if (next_ >= lines_.Count()) {
    *to++ = '.';
    done_ = true;
  }
  return to;
}

std::string lineListText(const LineList& lines) {
  LineListParts parts(lines);
  // Written in place in one pass, not appended entry by entry.
  std::string text(parts.bound() + TextParts::kSlack, '\0');
  text.resize(static_cast<size_t>(parts.write(text.data(), SIZE_MAX) - text.data()));
  // The box shows the text up to its first NUL.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace drill
