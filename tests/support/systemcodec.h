// The system's own converter of Windows-1251, one character at a time, to
// check the program's table against: iconv on POSIX, the code page API on
// Windows.
#pragma once

#include <optional>

namespace testing_support {

// The character the byte stands for; nullopt where the system has none.
std::optional<char32_t> systemDecode1251(unsigned char byte);

// The byte the character is written as; nullopt where the system has none
// (no nearest character in its place).
std::optional<unsigned char> systemEncode1251(char32_t ch);

}  // namespace testing_support
