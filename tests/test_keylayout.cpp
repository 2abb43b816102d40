// The keyboard layouts' keys, and the hint that the other layout is on.
#include <gtest/gtest.h>

#include <vector>

#include "drill/keylayout.h"
#include "support/plaindisplay.h"

using drill::LayoutHint;
using drill::layoutOf;
using drill::WrongLayout;
using testing_support::win1251;

namespace {

// The one Windows-1251 byte of a character given in UTF-8.
char win1251Char(const char* utf8) { return win1251(utf8).at(0); }

}  // namespace

TEST(KeyLayout, EveryRussianLetterAndItsKey) {
  const std::string russian =
      win1251("йцукенгшщзхъфывапролджэячсмитьбюёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");
  const std::string latin = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
  ASSERT_EQ(russian.size(), latin.size());
  for (size_t i = 0; i < russian.size(); ++i) {
    EXPECT_EQ(drill::latinOnKey(russian[i]), latin[i]) << i;
    EXPECT_EQ(drill::russianOnKey(latin[i]), russian[i]) << i;
  }
  // Keys that hold no Russian letter, and characters on no such key.
  for (char c : std::string("1 -=/\\?!a")) EXPECT_EQ(drill::latinOnKey(c), 0) << c;
  for (char c : std::string("1 -=/\\?!") + win1251("ф№")) EXPECT_EQ(drill::russianOnKey(c), 0) << c;
}

TEST(KeyLayout, WhatATypedCharacterSaysOfTheLayout) {
  struct Case {
    char expected, typed;
    WrongLayout layout;
  };
  const Case cases[] = {
      {win1251Char("в"), 'd', WrongLayout::Latin},
      {win1251Char("Ё"), '~', WrongLayout::Latin},
      {win1251Char("б"), ',', WrongLayout::Latin},
      {win1251Char("с"), 'c', WrongLayout::Latin},
      {'d', win1251Char("в"), WrongLayout::Russian},
      {'.', win1251Char("ю"), WrongLayout::Russian},
      {'"', win1251Char("Э"), WrongLayout::Russian},
      {win1251Char("в"), win1251Char("в"), WrongLayout::None},
      {win1251Char("в"), 'D', WrongLayout::None},  // Shift differs: not the key's character
      {win1251Char("в"), 'f', WrongLayout::None},
      {'1', '!', WrongLayout::None},
      {win1251Char("ж"), ':', WrongLayout::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layoutOf(c.expected, c.typed), c.layout) << c.expected << " " << c.typed;
  EXPECT_EQ(drill::layoutHintText(WrongLayout::Latin),
            win1251("Похоже, включена латинская раскладка"));
  EXPECT_EQ(drill::layoutHintText(WrongLayout::Russian),
            win1251("Похоже, включена русская раскладка"));
  EXPECT_EQ(drill::layoutHintText(WrongLayout::None), "");
}

// The input box's text after each change, and whether the hint shows then.
TEST(LayoutHint, ShowsOnceALineAndGoesAtTheNextMatch) {
  struct Step {
    const char* input;  // UTF-8; "NEW" starts the next line
    WrongLayout shown;
  };
  struct Case {
    const char* name;
    const char* expected;
    std::vector<Step> steps;
  };
  const auto L = WrongLayout::Latin, R = WrongLayout::Russian, N = WrongLayout::None;
  const Case cases[] = {
      {"Latin typed, corrected",
       "привет",
       {{"g", L}, {"gh", L}, {"g", L}, {"", L}, {"п", N}, {"пh", N}, {"п", N}, {"пр", N}}},
      {"goes at the next match even if the earlier ones are wrong",
       "привет",
       {{"п", N}, {"пh", L}, {"пhb", L}, {"пhbв", N}, {"пhbвt", N}}},
      {"Russian typed where Latin is expected", "hello", {{"р", R}, {"рe", N}}},
      {"a plain slip is no layout", "кот", {{"к", N}, {"ки", N}, {"кит", N}}},
      {"pasted at once", "привет", {{"ghbdtn", L}, {"ghbdtn1", L}}},
      {"past the end of the line", "да", {{"да", N}, {"даk", N}}},
      {"a deletion reads nothing", "да", {{"дfa", N}, {"дf", N}}},
      {"each line once",
       "вот",
       {{"d", L}, {"", L}, {"в", N}, {"вj", N}, {"NEW", N}, {"d", L}, {"NEW", N}, {"", N}}},
  };
  for (const Case& c : cases) {
    LayoutHint hint;
    const std::string expected = win1251(c.expected);
    for (const Step& s : c.steps) {
      if (std::string_view(s.input) == "NEW") {
        hint.newLine();
        EXPECT_EQ(hint.shown(), N) << c.name;
        continue;
      }
      EXPECT_EQ(hint.update(expected, win1251(s.input)), s.shown) << c.name << ": " << s.input;
      EXPECT_EQ(hint.shown(), s.shown) << c.name << ": " << s.input;
    }
  }
}
