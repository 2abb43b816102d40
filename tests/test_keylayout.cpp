#include <gtest/gtest.h>

#include <vector>

#include "drill/keylayout.h"
#include "support/plaindisplay.h"

using drill::LayoutHint;
using drill::LayoutOf;
using drill::WrongLayout;
using testing_support::U;

namespace {

char C(const char* utf8) { return U(utf8).at(0); }

}  // namespace

TEST(KeyLayout, EveryRussianLetterAndItsKey) {
  const std::string russian =
      U("йцукенгшщзхъфывапролджэячсмитьбюёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");
  const std::string latin = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
  ASSERT_EQ(russian.size(), latin.size());
  for (size_t i = 0; i < russian.size(); ++i) {
    EXPECT_EQ(drill::LatinOnKey(russian[i]), latin[i]) << i;
    EXPECT_EQ(drill::RussianOnKey(latin[i]), russian[i]) << i;
  }
  // Keys that hold no Russian letter, and characters on no such key.
  for (char c : std::string("1 -=/\\?!a")) EXPECT_EQ(drill::LatinOnKey(c), 0) << c;
  for (char c : std::string("1 -=/\\?!") + U("ф№")) EXPECT_EQ(drill::RussianOnKey(c), 0) << c;
}

TEST(KeyLayout, WhatATypedCharacterSaysOfTheLayout) {
  struct Case {
    char expected, typed;
    WrongLayout layout;
  };
  const Case cases[] = {
      {C("в"), 'd', WrongLayout::Latin},   {C("Ё"), '~', WrongLayout::Latin},
      {C("б"), ',', WrongLayout::Latin},   {C("с"), 'c', WrongLayout::Latin},
      {'d', C("в"), WrongLayout::Russian}, {'.', C("ю"), WrongLayout::Russian},
      {'"', C("Э"), WrongLayout::Russian}, {C("в"), C("в"), WrongLayout::None},
      {C("в"), 'D', WrongLayout::None},  // Shift differs: not the key's character
      {C("в"), 'f', WrongLayout::None},    {'1', '!', WrongLayout::None},
      {C("ж"), ':', WrongLayout::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LayoutOf(c.expected, c.typed), c.layout) << c.expected << " " << c.typed;
  EXPECT_EQ(drill::LayoutHintText(WrongLayout::Latin), U("Похоже, включена латинская раскладка"));
  EXPECT_EQ(drill::LayoutHintText(WrongLayout::Russian), U("Похоже, включена русская раскладка"));
  EXPECT_EQ(drill::LayoutHintText(WrongLayout::None), "");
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
    const std::string expected = U(c.expected);
    for (const Step& s : c.steps) {
      if (std::string_view(s.input) == "NEW") {
        hint.NewLine();
        EXPECT_EQ(hint.Shown(), N) << c.name;
        continue;
      }
      EXPECT_EQ(hint.Update(expected, U(s.input)), s.shown) << c.name << ": " << s.input;
      EXPECT_EQ(hint.Shown(), s.shown) << c.name << ": " << s.input;
    }
  }
}
