// Windows-1251 through the C library's iconv.
#include <iconv.h>

#include <string>

#include "systemcodec.h"

namespace testing_support {
namespace {

// Owns one iconv descriptor from construction to destruction; copying is deleted because two
// owners would close the same descriptor twice.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Iconv() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // The converted bytes, or nullopt when the converter has no mapping.
  std::optional<std::string> operator()(std::string in) const {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char out[16];
    char* inp = in.data();
    char* outp = out;
    size_t inLeft = in.size(), outLeft = sizeof out;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Leftover input counts as failure too, so a caller gets either the whole conversion or
    // nullopt.
    if (::iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
      return std::nullopt;
    return std::string(out, outp);
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<char32_t> systemDecode1251(unsigned char byte) {
  // Built on the first call and reused. Naming the byte order keeps a byte order mark out of the
  // output, so one character is exactly four bytes.
  static const Iconv decode("UTF-32LE", "CP1251");
  const std::optional<std::string> u = decode(std::string(1, static_cast<char>(byte)));
  if (!u || u->size() != 4) return std::nullopt;
  char32_t ch = 0;
  // The lowest byte comes first, so assembly runs from the last: 0xC0 converts to 10 04 00 00,
  // giving 0x0410.
  for (int i = 3; i >= 0; --i) ch = (ch << 8) | static_cast<unsigned char>((*u)[i]);
  return ch;
}

std::optional<unsigned char> systemEncode1251(char32_t ch) {
  static const Iconv encode("CP1251", "UTF-32LE");
  std::string in(4, '\0');
  // The reverse split, independent of the host's byte order: 0x0410 goes in as 10 04 00 00.
  for (int i = 0; i < 4; ++i) in[i] = static_cast<char>((ch >> (8 * i)) & 0xFF);
  const std::optional<std::string> b = encode(in);
  if (!b || b->size() != 1) return std::nullopt;
  return static_cast<unsigned char>((*b)[0]);
}

}  // namespace testing_support
