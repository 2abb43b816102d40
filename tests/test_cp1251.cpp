// Windows-1251 and UTF-8: the code page both ways, and which outside
// texts are taken as UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "drill/cp1251.h"
#include "support/systemcodec.h"

using namespace std::string_literals;

namespace {

// Against the system's converter (iconv; on Windows its own code page).
TEST(Cp1251Codec, EveryByteAsTheSystem) {
  ASSERT_TRUE(testing_support::systemDecode1251('A'));
  int unknown = 0;
  for (int b = 0; b < 256; ++b) {
    const auto u = testing_support::systemDecode1251(static_cast<unsigned char>(b));
    if (!u) {
      ++unknown;
      EXPECT_EQ(b, 0x98) << "the system knows no other hole";
      continue;
    }
    EXPECT_EQ(uint32_t{cp1251::toUnicode(static_cast<unsigned char>(b))}, uint32_t{*u})
        << "byte " << b;
    EXPECT_EQ(cp1251::fromUnicode(*u), static_cast<char>(b)) << "byte " << b;
  }
  EXPECT_LE(unknown, 1);
}

// Every character of the Basic Multilingual Plane, and a sample beyond it,
// maps to the byte the system gives it, or to "?" when it has none.
TEST(Cp1251Codec, EveryCharacterAsTheSystem) {
  for (char32_t ch = 0; ch <= 0x10FFFF; ch += ch < 0x10000 ? 1 : 0x3FF) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    if (ch == 0x98) continue;  // ours, as Windows does
    const auto b = testing_support::systemEncode1251(ch);
    const char expected = b ? static_cast<char>(*b) : '?';
    ASSERT_EQ(cp1251::fromUnicode(ch), expected) << "U+" << std::hex << uint32_t{ch};
  }
}

TEST(Cp1251Codec, Undefined98RoundTrips) {
  EXPECT_EQ(uint32_t{cp1251::toUnicode(0x98)}, 0x98u);
  EXPECT_EQ(cp1251::fromUnicode(U'\u0098'), '\x98');
  EXPECT_EQ(cp1251::toUtf8("\x98"), "\xC2\x98");
  EXPECT_EQ(cp1251::fromUtf8("\xC2\x98"), "\x98");
}

TEST(Cp1251Codec, AllBytesRoundTripThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp1251::toUtf8(all);
  EXPECT_TRUE(cp1251::isUtf8(utf8));
  EXPECT_EQ(cp1251::fromUtf8(utf8), all);
  EXPECT_EQ(cp1251::toUtf8("\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xEB\xEA\xE0!"), "Привет, ёлка!");
}

TEST(Cp1251Codec, WhatItCannotHoldBecomesQuestionMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"日本", "??"},           // 3-byte characters: one "?" each
      {"a😀b", "a?b"},           // 4-byte
      {"€№", "\x88\xB9"},       // both held
      {"a\x80z", "a?z"},        // a stray continuation byte
      {"\xE2\x82", "??"},       // cut short: each byte
      {"\xC0\xAF", "??"},       // overlong "/"
      {"\xED\xA0\x80", "???"},  // a surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cp1251::fromUtf8(in), out) << in;
}

TEST(Cp1251Codec, IsUtf8) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ascii", true},
      {"привет", true},
      {"\xC2\x80", true},          // smallest 2-byte
      {"\xEF\xBF\xBF", true},      // U+FFFF
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"abcdefg\xD0\xBF", true},   // a character across the 8-byte step
      {"\x80", false},             // continuation alone
      {"\xD0", false},             // cut short
      {"\xE2\x82", false},
      {"abcdefgh\x80", false},  // after a run of ASCII
      {"abcdefg\xD0", false},
      {"\xC0\x80", false},  // overlong
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xED\xA0\x80", false},  // surrogates
      {"\xED\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFE", false},
      {"\xFF", false},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", false},  // Windows-1251 "Привет"
  };
  for (const auto& [in, valid] : cases) EXPECT_EQ(cp1251::isUtf8(in), valid) << in;
}

TEST(Cp1251Codec, FromOutsideText) {
  const std::pair<std::string, std::string> cases[] = {
      {"ascii only\r\n", "ascii only\r\n"},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2"},  // already ours
      {"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},                    // UTF-8
      {"\xEF\xBB\xBFПривет", "\xCF\xF0\xE8\xE2\xE5\xF2"},        // its mark dropped
      {"\xEF\xBB\xBF"
       "abc",
       "abc"},                                           // mark before ASCII
      {"\xEF\xBB\xBF\xCF\xF0", "\xEF\xBB\xBF\xCF\xF0"},  // not UTF-8: kept
      {"Привет\xFF", "Привет\xFF"},                      // one bad byte: as is
      {"a\xEF\xBB\xBF"
       "b",
       "a?b"},  // a mark inside
      {"\0\x1A\r\n"s, "\0\x1A\r\n"s},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cp1251::fromOutsideText(in), out) << in;
}

}  // namespace
