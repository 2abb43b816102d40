// The keyboard layouts' keys, and the hint that the other layout is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drill/keylayout.h"
#include "support/plaindisplay.h"

namespace drill {

// Checks a keyboard layout detector at three levels: the key tables in both directions, what one
// typed character says against the expected one, and a hint that carries its state through a whole
// line. Test data is written in UTF-8 and turned into Windows-1251 first, so that a letter is one
// byte and an index or caret counts characters. The printer sits in the enum's own namespace,
// where GoogleTest finds it by argument lookup and can name the layout in a failure.
void PrintTo(WrongLayout layout, std::ostream* os) {
  *os << (layout == WrongLayout::Latin     ? "Latin"
          : layout == WrongLayout::Russian ? "Russian"
                                           : "None");
}

}  // namespace drill

using drill::LayoutHint;
using drill::layoutOf;
using drill::WrongLayout;
using testing_support::win1251;

namespace {

// The one Windows-1251 byte of a character given in UTF-8.
char win1251Char(const char* utf8) { return win1251(utf8).at(0); }

}  // namespace

TEST(KeyLayout, EveryRussianLetterAndItsKey) {
  // Parallel to the Latin string below: the same index means the same key with the same Shift
  // state. Both run along the key rows, with ё after them, first in lower case and then in upper
  // case.
  const std::string russian =
      win1251("йцукенгшщзхъфывапролджэячсмитьбюёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");
  const std::string latin = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
  // Stops the test on unequal lengths, since the loop takes its bound from the Russian string and
  // would index past a shorter Latin one.
  ASSERT_EQ(russian.size(), latin.size());
  for (size_t i = 0; i < russian.size(); ++i) {
    // The two lookups must be inverses. At index 0, й gives q and q gives й.
    EXPECT_EQ(drill::latinOnKey(russian[i]), latin[i]) << i;
    EXPECT_EQ(drill::russianOnKey(latin[i]), russian[i]) << i;
  }
  // Keys that hold no Russian letter, and characters on no such key.
  for (char c : std::string("1 -=/\\?!a")) EXPECT_EQ(drill::latinOnKey(c), 0) << c;
  // Zero is the answer for no match. Here ф fails because the lookup takes a Latin-layout
  // character, just as a fails in the opposite lookup above.
  for (char c : std::string("1 -=/\\?!") + win1251("ф№")) EXPECT_EQ(drill::russianOnKey(c), 0) << c;
}

// The strict comparison: the typed character must be exactly what the expected one's key gives in
// the other layout, Shift included. Punctuation counts, so an expected б typed as a comma says
// Latin. None covers both a right character and an unrelated slip.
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

// The cautious comparison, with three outcomes: a wrong layout, None when the typed letter belongs
// to the expected letter's layout, and an empty optional when nothing can be told. Case is
// ignored, but a comma typed for б proves nothing here, although layoutOf calls it Latin.
TEST(KeyLayout, WhatATypedLetterProves) {
  struct Case {
    const char* expected;
    const char* typed;
    std::optional<WrongLayout> layout;
  };
  const auto L = WrongLayout::Latin, R = WrongLayout::Russian, N = WrongLayout::None;
  // Must stay distinct from N. In the hint tests below, a right letter takes the hint away, while
  // a character that proves nothing leaves it as it was.
  const std::optional<WrongLayout> nothing;
  const Case cases[] = {
      {"в", "d", L},
      {"В", "D", L},
      {"в", "D", L},        // Shift or Caps Lock: the same key
      {"Ё", "`", nothing},  // punctuation in the Latin layout
      {"б", ",", nothing},
      {"х", "[", nothing},
      {"ж", ":", nothing},
      {"d", "в", R},
      {"D", "в", R},
      {"s", "Ы", R},
      {",", "б", nothing},  // punctuation in the Latin
                            // layout
      {".", "ю", nothing},
      {":", "Ж", nothing},
      {"\"", "Э", nothing},
      {"в", "в", N},
      {"в", "а", N},  // a slip, in the right layout
      {"d", "f", N},
      {"в", "f", nothing},  // a slip onto another key of the other layout
      {"d", "а", nothing},
      {"1", "!", nothing},  // no letter on either side
      {" ", "d", nothing},
      {",", "?", nothing},
      {"в", "1", nothing},
      {"d", "1", nothing},
      {"є", "e", nothing},  // no letter of either layout
      {"e", "є", nothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drill::letterLayout(win1251Char(c.expected), win1251Char(c.typed)), c.layout)
        << c.expected << " " << c.typed;
}

// A line typed a character at a time, each at the end: the hint after each
// character, '-' for none, 'L' Latin, 'R' Russian.
TEST(LayoutHint, TypedAtTheEnd) {
  struct Case {
    const char* name;
    const char* expected;
    const char* typed;
    // One mark for each typed character, counted after conversion to Windows-1251.
    const char* hints;
  };
  // Two rows show the rules best. For "[jhjij" the bracket gives '-', being punctuation, and j on
  // the key of о then raises L. For "rfr у nt,z" the hint outlasts the space, goes at the right у,
  // and stays away though n is again Latin.
  const Case cases[] = {
      {"a comma slip in the right layout", "Привет,", "Приветб", "-------"},
      {"a full stop slip", "мир.", "мирю", "----"},
      {"a colon slip", "Пароль:", "ПарольЖ", "-------"},
      {"the Latin layout, kept over what both layouts type", "Привет, как у тебя дела?",
       "Ghbdtn, rfr e nt,z ltkf&", "LLLLLLLLLLLLLLLLLLLLLLLL"},
      {"the Russian layout on a Latin line", "See you at 5, ok?", "Ыуу нщг фе 5б щл,",
       "RRRRRRRRRRRRRRRRR"},
      {"Caps Lock in the Latin layout", "МОСКВА", "VJCRDF", "LLLLLL"},
      {"the right layout, slips and all", "Привет, как у тебя дела?", "Приветб как у теья делаю",
       "------------------------"},
      {"a Latin line, right", "Hello, world!", "Hello, world!", "-------------"},
      {"punctuation alone proves nothing", "хъжэбю", "[];',.", "------"},
      {"nor other keys of the other layout", "привет", "privet", "------"},
      {"from the first letter that proves it", "хорошо", "[jhjij", "-LLLLL"},
      {"switched: gone, and not again on this line", "как у тебя", "rfr у nt,z", "LLLL------"},
  };
  for (const Case& c : cases) {
    const std::string expected = win1251(c.expected);
    const std::string typed = win1251(c.typed);
    const std::string_view hints = c.hints;
    ASSERT_EQ(typed.size(), hints.size()) << c.name;
    // A new object for each row, because a hint that has come and gone would stay silent in the
    // next one.
    LayoutHint hint;
    std::string got;
    for (size_t n = 1; n <= typed.size(); ++n) {
      // Feeds growing prefixes in order, with the caret after the last character, as typing would.
      // The object remembers earlier calls, so the order matters.
      const WrongLayout now = hint.update(expected, drill::typedText(typed.substr(0, n), n));
      EXPECT_EQ(hint.shown(), now);
      got += now == WrongLayout::Latin ? 'L' : now == WrongLayout::Russian ? 'R' : '-';
    }
    EXPECT_EQ(got, hints) << c.name;
  }
}

// The input box's text and caret after each change, and whether the hint
// shows then.
TEST(LayoutHint, ReadsAtTheCaret) {
  constexpr size_t kEnd = std::string::npos;
  struct Step {
    const char* input;  // UTF-8; "NEW" starts the next line
    // Counted in Windows-1251 characters, so 2 in "Пhвет" stands just after h.
    size_t caret;       // kEnd: after the last character
    WrongLayout shown;
  };
  struct Case {
    const char* name;
    const char* expected;
    std::vector<Step> steps;
  };
  const auto L = WrongLayout::Latin, R = WrongLayout::Russian, N = WrongLayout::None;
  // The letter before the caret decides, not the end of the text: "Пhbdtn" with the caret at 1
  // reads the right П and drops the hint. Text that got shorter is taken as a deletion and keeps
  // it, so "п" over "ghbdtn" still shows Latin until "пр". A letter beyond the expected line
  // raises nothing.
  const Case cases[] = {
      {"a Latin letter typed in the middle",
       "Привет",
       {{"Пвет", kEnd, N}, {"Пhвет", 2, L}, {"Пhbвет", 3, L}}},
      {"a right letter typed in the middle, the end still Latin",
       "Привет",
       {{"Ghbdtn", kEnd, L}, {"hbdtn", 0, L}, {"Пhbdtn", 1, N}}},
      {"deletions keep it until the next letter",
       "привет",
       {{"g", kEnd, L}, {"gh", kEnd, L}, {"g", kEnd, L}, {"", kEnd, L}, {"п", kEnd, N}}},
      {"typed over a longer selection: read at the next key",
       "привет",
       {{"ghbdtn", kEnd, L}, {"п", kEnd, L}, {"пр", kEnd, N}}},
      {"typed over a selection as long", "привет", {{"ghbdtn", kEnd, L}, {"пhbdtn", 1, N}}},
      {"pasted at once", "привет", {{"ghbdtn", kEnd, L}, {"ghbdtn1", kEnd, L}}},
      {"a Latin line", "hello", {{"р", kEnd, R}, {"рe", kEnd, N}}},
      {"past the end of the line", "да", {{"да", kEnd, N}, {"даk", kEnd, N}}},
      {"each line once",
       "вот",
       {{"d", kEnd, L},
        {"", kEnd, L},
        {"в", kEnd, N},
        {"вj", kEnd, N},
        {"NEW", kEnd, N},
        {"d", kEnd, L},
        {"NEW", kEnd, N},
        {"", kEnd, N}}},
  };
  for (const Case& c : cases) {
    // Shared by all steps of a case, since what a step shows depends on those before it.
    LayoutHint hint;
    const std::string expected = win1251(c.expected);
    for (const Step& s : c.steps) {
      if (std::string_view(s.input) == "NEW") {
        // Clears the hint at once, before any new input, and lets it come up again: in the last
        // case "вj" shows nothing, yet "d" after NEW does.
        hint.newLine();
        EXPECT_EQ(hint.shown(), N) << c.name;
        // The marker is not input, so it must not reach update; its caret and shown values go
        // unread.
        continue;
      }
      const std::string input = win1251(s.input);
      // Clamping turns kEnd into the converted text's length, which is 0 for an empty box, and
      // leaves smaller carets alone.
      const drill::TypedText typed = drill::typedText(input, std::min(s.caret, input.size()));
      EXPECT_EQ(hint.update(expected, typed), s.shown) << c.name << ": " << s.input;
      // The stored state must match what update has just returned.
      EXPECT_EQ(hint.shown(), s.shown) << c.name << ": " << s.input;
    }
  }
}
