// Windows-1251, the one 8-bit encoding the program holds its text in.
#pragma once

#include <string>
#include <string_view>

namespace cp1251 {

// The Unicode character of one Windows-1251 byte. The undefined 0x98 maps to
// U+0098, as Windows does, so every byte survives a round trip.
char32_t toUnicode(unsigned char byte);

// The Windows-1251 byte of a Unicode character; '?' when it has none.
char fromUnicode(char32_t ch);

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isUtf8(std::string_view bytes);

// Windows-1251 bytes to UTF-8.
std::string toUtf8(std::string_view cp);

// UTF-8 to Windows-1251. A character Windows-1251 cannot hold, and any
// malformed sequence, becomes '?'.
std::string fromUtf8(std::string_view utf8);

// Text from outside (a lines file, a settings value): when it is valid UTF-8
// and holds at least one byte above 0x7F it is taken as UTF-8 (a leading
// byte-order mark dropped) and converted; anything else is already ours and
// is returned byte for byte. Natural Windows-1251 Russian text is never
// valid UTF-8, so old files pass unchanged.
std::string fromOutsideText(std::string_view bytes);

}  // namespace cp1251
