// Windows-1251 to and from Unicode and UTF-8, and the rule for text from
// outside.
#include "drill/cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace cp1251 {
namespace {

// Bytes 0x80..0xFF. 0xC0..0xFF are the contiguous Cyrillic block U+0410..U+044F.
// clang-format off
constexpr std::array<char16_t, 128> kUpper = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when malformed.
size_t decodeUtf8(std::string_view s, size_t i, char32_t& out) {
  // Reads s[i] unchecked, so the caller must keep i below s.size().
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  size_t len;
  char32_t cp;
  char32_t min;
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the malformed case.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Rejects overlong forms, surrogates and values past the Unicode range: E0 80 80 has the right
  // bit pattern but gives 0, below the minimum of 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  out = cp;
  return len;
}

// Every character of Windows-1251 lies below U+10000 (the highest is
// U+2122), so three bytes are the most one takes.
void appendUtf8(std::string& out, char16_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool hasHighByte(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

char32_t toUnicode(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kUpper[byte - 0x80]};
}

// The Cyrillic block is computed, the rest searched: U+0416 gives 0xC0 + 6 = 0xC6, while U+0401 is
// found at index 0x28 and gives 0xA8.
char fromUnicode(char32_t ch) {
  if (ch < 0x80) return static_cast<char>(ch);
  if (ch >= 0x0410 && ch <= 0x044F) return static_cast<char>(0xC0 + (ch - 0x0410));
  for (size_t i = 0; i < 0x40; ++i)  // the mixed part 0x80..0xBF
    if (kUpper[i] == ch) return static_cast<char>(0x80 + i);
  return '?';
}

bool isUtf8(std::string_view bytes) {
  char32_t cp;
  for (size_t i = 0; i < bytes.size();) {
    // Runs of ASCII are the common case; skip them eight at a time.
    if (bytes.size() - i >= 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      // The mask tests the top bit of all eight bytes at once, so byte order does not matter.
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const size_t len = decodeUtf8(bytes, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string toUtf8(std::string_view cp) {
  std::string out;
  out.reserve(cp.size() * 2);
  for (unsigned char c : cp) appendUtf8(out, static_cast<char16_t>(toUnicode(c)));
  return out;
}

std::string fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char32_t cp;
  for (size_t i = 0; i < utf8.size();) {
    const size_t len = decodeUtf8(utf8, i, cp);
    if (len == 0) {
      out += '?';
      // Advances one byte only, so a valid character after a broken one survives: D0 41 becomes
      // "?A".
      ++i;
    } else {
      out += fromUnicode(cp);
      i += len;
    }
  }
  return out;
}

// Plain ASCII and anything not valid UTF-8 come back unchanged, the latter taken as Windows-1251
// already.
std::string fromOutsideText(std::string_view bytes) {
  if (!hasHighByte(bytes) || !isUtf8(bytes)) return std::string(bytes);
  // The byte order mark, U+FEFF, is not in the table and would otherwise become a leading '?'.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return fromUtf8(bytes);
}

}  // namespace cp1251
