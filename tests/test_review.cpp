// The mistakes review's words for each difference, the tally and the
// figures.
#include <gtest/gtest.h>

#include <string>

#include "drill/review.h"
#include "support/plaindisplay.h"

using drill::describeAnswer;
using drill::diffLine;
using drill::MissedChars;
using testing_support::win1251;

namespace {

std::string review(const std::string& shown, const std::string& typed) {
  return describeAnswer(shown, typed, diffLine(shown, typed)).text();
}

}  // namespace

// Shown and typed lines (UTF-8 here) and what the review says of them.
TEST(Review, SaysWhatDiffersInWords) {
  struct Case {
    const char* name;
    const char* shown;
    const char* typed;
    const char* text;
  };
  const Case cases[] = {
      {"missed letter", "кот", "кт", "пропущена буква «о»"},
      {"added letter", "кот", "коот", "лишняя буква «о»"},
      {"replaced letter", "лес", "лис", "вместо «е» набрано «и»"},
      {"е for ё", "ёлка", "елка", "вместо «ё» набрано «е»"},
      {"ё for е", "все", "всё", "вместо «е» набрано «ё»"},
      {"missed sign", "да, нет", "да нет", "пропущен знак «,»"},
      {"added sign", "да нет", "да, нет", "лишний знак «,»"},
      {"missed digit", "год 1999", "год 199", "пропущена цифра «9»"},
      {"missed space", "мама мыла", "мамамыла", "пропущен пробел"},
      {"added space", "кот", "ко т", "лишний пробел"},
      {"Latin look-alike", "сон", "cон", "латинская «c» вместо русской «с»"},
      {"Russian look-alike", "cat", "сat", "русская «с» вместо латинской «c»"},
      {"a word of look-alikes", "сор", "cop", "латинские «cop» вместо русских «сор»"},
      {"small for capital", "Москва", "москва", "строчная «м» вместо заглавной «М»"},
      {"capital for small", "мир", "Мир", "заглавная «М» вместо строчной «м»"},
      {"a word in the other case", "ООН", "оон", "строчные «оон» вместо заглавных «ООН»"},
      {"space for tab", "a\tb", "a b", "вместо табуляции набран пробел"},
      {"tab for space", "a b", "a\tb", "вместо пробела набрана табуляция"},
      {"missed tab", "a\tb", "ab", "пропущена табуляция"},
      {"added tab", "ab", "a\tb", "лишняя табуляция"},
      {"space for a letter", "кот", "к т", "вместо «о» набран пробел"},
      {"a letter for a space", "к т", "кот", "вместо пробела набрано «о»"},
      {"space for no-break space", "5\u00A0кг", "5 кг",
       "вместо неразрывного пробела набран пробел"},
      {"missed control character", "a\x01z", "az", "пропущен символ с кодом 1"},
      {"missed word", "мама мыла раму", "мама раму", "пропущено «мыла »"},
      {"added word", "мама раму", "мама мыла раму", "лишнее «мыла »"},
      {"added spaces", "a b", "a   b", "2 лишних пробела"},
      {"added 21 spaces", "a b", "a                      b", "21 лишний пробел"},
      {"missed spaces", "a     b", "a b", "пропущено 4 пробела"},
      {"missed 21 spaces", "a                      b", "a b", "пропущен 21 пробел"},
      {"missed tabs", "a\t\t\tb", "ab", "пропущено 3 табуляции"},
      {"missed 5 tabs", "a\t\t\t\t\tb", "ab", "пропущено 5 табуляций"},
      {"tabs for a space", "a\t\tb", "a b", "вместо 2 табуляций набран пробел"},
      {"Latin layout", "вот", "dот", "вместо «в» набрано «d» (латинская раскладка)"},
      {"a word in the Latin layout", "привет", "ghbdtn",
       "вместо «привет» набрано «ghbdtn» (латинская раскладка)"},
      {"added word at the end", "hello", "hello ещё", "лишнее « ещё»"},
      {"a word in the Russian layout", "cat dog", "cat вщп",
       "вместо «dog» набрано «вщп» (русская раскладка)"},
      {"several slips", "кот, пёс", "кт пес",
       "пропущена буква «о»; пропущен знак «,»; вместо «ё» набрано «е»"},
      {"a long stretch quoted by its start", "начало",
       "начало и продолжение, которое гораздо длиннее",
       "лишнее « и продолжение, которое …» (39 симв.)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(review(win1251(c.shown), win1251(c.typed)), win1251(c.text)) << c.name;
}

TEST(Review, HugeLinesAreToldUpToTheCap) {
  std::string shown;
  while (shown.size() < 10'000'000) shown += win1251("съешь же ещё этих мягких французских булок ");
  // Two slips in 10 MB: told exactly.
  std::string typed = shown;
  typed[shown.find(win1251("ж"), 5'000'000)] = '#';
  typed.erase(shown.find(win1251("ё"), 9'000'000), 1);
  const drill::LineDiff two = diffLine(shown, typed);
  EXPECT_EQ(two.quality, drill::DiffQuality::Minimal);
  const drill::AnswerReview review = describeAnswer(shown, typed, two);
  EXPECT_EQ(review.text(), win1251("вместо «ж» набрано «#»; пропущена буква «ё»"));

  // A slip every few thousand characters: the first 20 told, the rest
  // counted.
  typed = shown;
  for (size_t at = 1000; at < 100'000; at += 4000) typed[at] = '#';
  const drill::AnswerReview many = describeAnswer(shown, typed, diffLine(shown, typed));
  EXPECT_EQ(many.items.size(), drill::kToldChanges);
  EXPECT_EQ(many.more, win1251("и ещё 5 отличий"));

  // Unrelated text: coarse, said so, and still capped.
  std::string other;
  while (other.size() < 10'000'000)
    other += win1251("в чащах юга жил бы цитрус? да, но фальшивый экземпляр! ");
  const drill::LineDiff coarse = diffLine(shown, other);
  ASSERT_EQ(coarse.quality, drill::DiffQuality::Coarse);
  const drill::AnswerReview rough = describeAnswer(shown, other, coarse);
  EXPECT_LE(rough.items.size(), drill::kToldChanges);
  EXPECT_EQ(rough.note, win1251("отличий так много, что часть их отмечена крупно"));
  EXPECT_LT(rough.text().size(), 4000u);
}

TEST(Review, TalliesTheCharactersMostOftenMissed) {
  drill::LineList lines;
  drill::MistakeLog log;
  const char* answers[][2] = {
      {"ёлка", "елка"},   // ё
      {"щёки", "шеки"},   // щ, ё
      {"объём", "обем"},  // ъ and ё, one stretch
      {"щи", "ши"},       // щ
      {"a b", "ab"},      // a space, after ъ
      {"abc", "abcd"},    // added: nothing missed
  };
  for (auto& a : answers) {
    log.Add(static_cast<uint32_t>(lines.Count()), win1251(a[1]));
    lines.Add(win1251(a[0]));
  }
  const MissedChars tally = drill::tallyMissed(log, lines);
  EXPECT_EQ(tally.countOf(win1251("ё")[0]), 3u);
  EXPECT_EQ(tally.text(), win1251("ё — 3, щ — 2, ъ — 1, пробел — 1"));
  EXPECT_EQ(tally.text(3), win1251("ё — 3, щ — 2, ъ — 1"));
  EXPECT_EQ(tally.line(3), win1251("Чаще всего ошибки в символах: ё — 3, щ — 2, ъ — 1"));
  const std::vector<MissedChars::Entry> top = tally.mostMissed(1);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0], (MissedChars::Entry{win1251("ё")[0], 3}));
  EXPECT_EQ(MissedChars().text(), "");
  EXPECT_EQ(MissedChars().line(), "");
}

TEST(Review, FiguresInCharactersAMinuteAndTheShareRight) {
  EXPECT_EQ(drill::charsPerMinute(300, 60), 300u);
  EXPECT_EQ(drill::charsPerMinute(10, 3), 200u);
  EXPECT_EQ(drill::charsPerMinute(5, 7), 43u);  // 42.86
  EXPECT_EQ(drill::charsPerMinute(1, 0), 60u);  // before the first tick: one second
  EXPECT_EQ(drill::charsPerMinute(0, 9), 0u);
  EXPECT_EQ(drill::charsPerMinute(INT64_MAX, 1), UINT64_MAX);
  EXPECT_EQ(drill::speedText(181, 60), win1251("Скорость: 181 знак в минуту"));
  EXPECT_EQ(drill::speedText(183, 60), win1251("Скорость: 183 знака в минуту"));
  EXPECT_EQ(drill::speedText(112, 60), win1251("Скорость: 112 знаков в минуту"));
  EXPECT_EQ(drill::speedText(0, 60), win1251("Скорость: 0 знаков в минуту"));

  EXPECT_EQ(drill::rightPercent(4, 1), 75);
  EXPECT_EQ(drill::rightPercent(3, 1), 67);
  EXPECT_EQ(drill::rightPercent(2, 0), 100);
  EXPECT_EQ(drill::rightPercent(2, 2), 0);
  EXPECT_EQ(drill::rightPercent(1000, 1), 99);   // never 100 with an error
  EXPECT_EQ(drill::rightPercent(1000, 999), 1);  // never 0 with a right one
  EXPECT_EQ(drill::rightLinesText(4, 1), win1251("Верно набрано строк: 3 из 4 (75 %)"));
  EXPECT_EQ(drill::rightLinesText(0, 0), win1251("Верно набрано строк: 0 из 0"));

  EXPECT_EQ(drill::noMistakesText(3), win1251("Ошибок нет: все строки набраны верно."));
  EXPECT_EQ(drill::noMistakesText(0), win1251("Ошибок нет: ещё ни одной строки не набрано."));
}
