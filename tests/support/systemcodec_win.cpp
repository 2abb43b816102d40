// Windows-1251 through the system's own code page 1251.
#include <windows.h>

#include "systemcodec.h"

namespace testing_support {

std::optional<char32_t> systemDecode1251(unsigned char byte) {
  const char in = static_cast<char>(byte);
  wchar_t out[2];
  // With this flag an invalid byte makes the call return 0 instead of yielding a substitute.
  if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, out, 2) != 1) return std::nullopt;
  return static_cast<char32_t>(out[0]);
}

std::optional<unsigned char> systemEncode1251(char32_t ch) {
  wchar_t in[2];
  int length = 1;
  if (ch >= 0x10000) {
    // Past 0xFFFF a character takes a surrogate pair: 0x1F600 leaves 0xF600, split into 0xD83D and
    // 0xDE00.
    in[0] = static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
    in[1] = static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    length = 2;
  } else {
    in[0] = static_cast<wchar_t>(ch);
  }
  char out[4];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, in, length, out, sizeof out,
                                    nullptr, &usedDefault);
  // An unmappable character can still produce one byte, the default character, so the count alone
  // does not prove a mapping.
  if (n != 1 || usedDefault) return std::nullopt;
  return static_cast<unsigned char>(out[0]);
}

}  // namespace testing_support
