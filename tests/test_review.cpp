// The mistakes review's words for each difference, the tally and the
// figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "drill/cp1251.h"
#include "drill/review.h"
#include "drill/reviewtext.h"
#include "support/drillfixture.h"
#include "support/plaindisplay.h"

using drill::Confusions;
using drill::describeAnswer;
using drill::diffLine;
using drill::MissedChars;
using testing_support::win1251;

namespace {

// Both strings must already be in Windows-1251. The diff and the description need them in the same
// order, shown before typed, or missed and added text would change places.
std::string review(const std::string& shown, const std::string& typed) {
  return describeAnswer(shown, typed, diffLine(shown, typed)).text();
}

// A shown line, the text typed for it and what the review says (UTF-8).
struct Case {
  const char* name;
  const char* shown;
  const char* typed;
  const char* text;
};

template <size_t N>
void expectTold(const Case (&cases)[N]) {
  for (const Case& c : cases)
    EXPECT_EQ(cp1251::toUtf8(review(win1251(c.shown), win1251(c.typed))), c.text) << c.name;
}

// A log and its lines of the (shown, typed) pairs given in UTF-8.
struct Answers {
  drill::LineList lines;
  drill::MistakeLog log;
  Answers(std::initializer_list<std::pair<const char*, const char*>> answers) {
    for (const auto& [shown, typed] : answers) {
      log.Add(static_cast<uint32_t>(lines.Count()), win1251(typed));
      lines.Add(win1251(shown));
    }
  }
};

// Each answer of `log` as the review reads it, its line shown and its
// difference kept from when it was recorded, is what they are worked out
// afresh from `lines`: the review, its tallies and its file are the same.
void expectKeptAsWorkedOut(const drill::MistakeLog& log, const drill::LineList& lines) {
  drill::LineDiff scratch;
  for (size_t i = 0; i < log.Count(); ++i) {
    const std::string_view shown =
        log.line(i) < lines.Count() ? lines.upTo(log.line(i), '\0') : std::string_view();
    EXPECT_EQ(log.shown(lines, i), shown) << "answer " << i;
    const drill::LineDiff fresh = diffLine(shown, log.typed(i));
    const drill::DiffView kept = log.diff(lines, i, scratch);
    EXPECT_TRUE(std::ranges::equal(kept.changes, fresh.changes)) << "answer " << i;
    EXPECT_EQ(kept.quality, fresh.quality) << "answer " << i;
  }
}

// The run's tallies, counted as it recorded each answer, are those counted
// afresh over its log, every difference worked out anew.
void expectTalliesAsCountedAfresh(const drill::DrillRun& run) {
  const drill::MistakeLog& log = run.mistakes();
  drill::MistakeLog fresh;  // without the lines shown
  for (size_t i = 0; i < log.Count(); ++i) fresh.Add(log.line(i), log.typed(i));
  const drill::MistakeTallies& kept = run.tallies();
  EXPECT_TRUE(kept.whole);
  EXPECT_EQ(kept.missed.mostMissed(256), drill::tallyMissed(fresh, run.lines()).mostMissed(256));
  EXPECT_EQ(kept.confusions.mostConfused(65536),
            drill::tallyConfusions(fresh, run.lines()).mostConfused(65536));
}

}  // namespace

// Shown and typed lines (UTF-8 here) and what the review says of them.
TEST(Review, SaysWhatDiffersInWords) {
  const Case cases[] = {
      {"missed letter", "кот", "кт", "пропущена буква «о»"},
      {"added letter", "кот", "коот", "лишняя буква «о»"},
      {"replaced letter", "лес", "лис", "вместо «е» набрано «и»"},
      {"е for ё", "ёлка", "елка", "вместо «ё» набрано «е»"},
      {"ё for е", "все", "всё", "вместо «е» набрано «ё»"},
      {"missed sign", "да! нет", "да нет", "пропущен знак «!»"},
      {"added sign", "да нет", "да? нет", "лишний знак «?»"},
      {"missed comma", "да, нет", "да нет", "пропущена запятая"},
      {"added comma", "да нет", "да, нет", "лишняя запятая"},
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
      {"a punctuation key of a right-layout line", "мир.", "мирю", "вместо точки набрано «ю»"},
      {"a letter key for a comma", "Привет,", "Приветб", "вместо запятой набрано «б»"},
      {"a word in the Latin layout", "привет мир", "ghbdtn мир",
       "вместо «привет» набрано «ghbdtn» (латинская раскладка)"},
      {"added word at the end", "hello", "hello ещё", "лишнее « ещё»"},
      {"a word in the Russian layout", "cat dog", "cat вщп",
       "вместо «dog» набрано «вщп» (русская раскладка)"},
      {"several slips", "кот, пёс", "кт пес",
       "пропущена буква «о»; пропущена запятая; вместо «ё» набрано «е»"},
      {"a long stretch quoted by its start", "начало",
       "начало и продолжение, которое гораздо длиннее",
       "лишнее « и продолжение, которое …» (39 симв.)"},
  };
  expectTold(cases);
}

// A word typed for another: fragments where the two share a letter or two,
// the whole words when the letters kept are fewer than half of each word's.
TEST(Review, TellsAWordTypedForAnotherWhole) {
  const Case cases[] = {
      // The three: each shares a letter or two with the word shown.
      {"будет → собака (б kept)", "будет", "собака", "вместо «будет» набрано «собака»"},
      {"купила → собака (к, а kept)", "купила", "собака", "вместо «купила» набрано «собака»"},
      {"гуляли → кукуруза (у kept)", "гуляли", "кукуруза", "вместо «гуляли» набрано «кукуруза»"},
      // Inside a line, between spaces or signs kept: only the word.
      {"among words", "он будет дома", "он собака дома", "вместо «будет» набрано «собака»"},
      {"before a comma", "гуляли, ели.", "кукуруза, ели.", "вместо «гуляли» набрано «кукуруза»"},
      {"after a hyphen", "до-свидания", "до-свадьбы", "вместо «свидания» набрано «свадьбы»"},
      {"half of each kept", "мама мыла раму", "мама шила рамку",
       "вместо «мы» набрано «ши»; лишняя буква «к»"},
      {"one of three kept", "кот", "ток", "вместо «кот» набрано «ток»"},
      // Half the letters or more kept: the slips themselves.
      {"one of two kept", "он", "на", "пропущена буква «о»; лишняя буква «а»"},
      {"a letter of a short word", "кот", "кит", "вместо «о» набрано «и»"},
      {"a letter of a long word", "собака", "сабака", "вместо «о» набрано «а»"},
      {"two letters of six", "привет", "прекет", "вместо «ив» набрано «ек»"},
      {"half kept", "будет", "будька", "вместо «ет» набрано «ька»"},
      // A blank in the stretch: no word pair.
      {"a space added inside", "будет", "бу дет", "лишний пробел"},
      {"a word missed", "мама мыла раму", "мама раму", "пропущено «мыла »"},
      {"a space missed with it", "он будет", "онсобака",
       "вместо пробела набрано «со»; вместо «удет» набрано «ака»"},
  };
  expectTold(cases);

  // Up to kWordChars letters a word is told whole; a longer one in
  // fragments, as its quotes would cut it.
  const std::string a = win1251("а"), b = win1251("б"), j = win1251("ж");
  auto repeat = [](const std::string& s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string shown32 = repeat(a, 15) + j + repeat(a, 16);
  const std::string typed32 = repeat(b, 15) + j + repeat(b, 16);
  ASSERT_EQ(shown32.size(), drill::kWordChars);
  EXPECT_EQ(review(shown32, typed32),
            win1251("вместо «") + shown32 + win1251("» набрано «") + typed32 + win1251("»"));
  EXPECT_EQ(review(shown32 + a, typed32 + b),
            win1251("вместо «") + repeat(a, 15) + win1251("» набрано «") + repeat(b, 15) +
                win1251("»; вместо «") + repeat(a, 17) + win1251("» набрано «") + repeat(b, 17) +
                win1251("»"));
}

// Two neighbours exchanged, anywhere in a word: one item.
TEST(Review, TellsTwoNeighboursExchangedAsASwap) {
  const Case cases[] = {
      {"inside a word", "вылетает", "вылтеает", "переставлены буквы: «те» вместо «ет»"},
      {"at a word's end", "кот", "кто", "переставлены буквы: «то» вместо «от»"},
      {"at a word's start", "ноги", "онги", "переставлены буквы: «он» вместо «но»"},
      {"at the line's end", "он шёл домой", "он шёл домйо", "переставлены буквы: «йо» вместо «ой»"},
      {"the same letter around", "мама", "маам", "переставлены буквы: «ам» вместо «ма»"},
      {"Latin letters", "ab", "ba", "переставлены буквы: «ba» вместо «ab»"},
      {"digits", "12:30", "12:03", "переставлены цифры: «03» вместо «30»"},
      {"a letter and a digit", "a1", "1a", "переставлены знаки: «1a» вместо «a1»"},
      {"signs", "да?!", "да!?", "переставлены знаки: «!?» вместо «?!»"},
      {"a letter and a space", "кот пёс", "ко тпёс", "переставлены буква «т» и пробел"},
      {"a letter and a comma", "да, нет", "д,а нет", "переставлены буква «а» и запятая"},
      {"two swaps", "вылетает кошка", "вылтеает кшока",
       "переставлены буквы: «те» вместо «ет»; переставлены буквы: «шо» вместо «ош»"},
      {"a swap and a slip", "вылетает", "вылтеаем",
       "переставлены буквы: «те» вместо «ет»; вместо «т» набрано «м»"},
      // Not neighbours: no swap.
      {"over a letter", "абв", "вба", "вместо «абв» набрано «вба»"},
  };
  expectTold(cases);
}

// A line typed wholly in the other layout: once, for the line.
TEST(Review, TellsALineTypedInTheOtherLayoutOnce) {
  const Case cases[] = {
      {"one word", "привет", "ghbdtn", "вся строка набрана в латинской раскладке"},
      {"words, signs and digits", "Привет, мир. До 5 часов: «да»!",
       "Ghbdtn? vbh/ Lj 5 xfcjd^ «lf»!", "вся строка набрана в латинской раскладке"},
      {"signs typed as shown", "привет, мир.", "ghbdtn, vbh.",
       "вся строка набрана в латинской раскладке"},
      {"quotes and the number sign", "\"Да\" № 5", "@Lf@ # 5",
       "вся строка набрана в латинской раскладке"},
      {"letters in the right layout", "мой PC", "vjq PC",
       "вместо «мой» набрано «vjq» (латинская раскладка)"},
      {"a sign alone", "да.", "да/", "вместо точки набрано «/»"},
      {"Russian layout", "cat, dog.", "сфеб вщпю", "вся строка набрана в русской раскладке"},
      {"Russian layout, signs", "what? 1/2 & \"ok\"", "црфе, 1.2 ? ЭщлЭ",
       "вся строка набрана в русской раскладке"},
      // Not the whole line: each word by itself.
      {"one word of two", "привет мир", "ghbdtn мир",
       "вместо «привет» набрано «ghbdtn» (латинская раскладка)"},
      {"and a slip", "привет мир", "ghbdtn vbj",
       "вместо «привет» набрано «ghbdtn» (латинская раскладка); вместо «мир» набрано «vbj»"},
      {"one letter", "вот", "dот", "вместо «в» набрано «d» (латинская раскладка)"},
  };
  expectTold(cases);

  // Its letters count neither as missed nor as confused.
  const Answers run{{"привет, мир", "ghbdtn? vbh"}, {"ёлка", "елка"}, {"вот", "dот"}};
  EXPECT_EQ(drill::tallyMissed(run.log, run.lines).text(), win1251("ё — 1, в — 1"));
  EXPECT_EQ(drill::tallyConfusions(run.log, run.lines).text(),
            win1251("«е» вместо «ё» — 1, «d» вместо «в» — 1"));
  EXPECT_EQ(drill::lineLayout(win1251("привет"), "ghbdtn"), drill::WrongLayout::Latin);
  EXPECT_EQ(drill::lineLayout("dog", win1251("вщп")), drill::WrongLayout::Russian);
  EXPECT_EQ(drill::lineLayout("123", "123"), drill::WrongLayout::None);
  EXPECT_EQ(drill::lineLayout("", ""), drill::WrongLayout::None);
}

// The characters hard to see between quotes go by their names, in the
// words and in the tallies alike.
TEST(Review, NamesTheCharactersHardToSeeQuoted) {
  struct Named {
    const char* ch;
    const char* name;     // as the tally names it
    const char* missed;   // «пропущен…» agreeing with it
    const char* instead;  // «вместо …» with it shown and «а» typed
  };
  const Named named[] = {
      {" ", "пробел", "пропущен пробел", "вместо пробела набрано «а»"},
      {"\t", "табуляция", "пропущена табуляция", "вместо табуляции набрано «а»"},
      {"\u00A0", "неразрывный пробел", "пропущен неразрывный пробел",
       "вместо неразрывного пробела набрано «а»"},
      {".", "точка", "пропущена точка", "вместо точки набрано «а»"},
      {",", "запятая", "пропущена запятая", "вместо запятой набрано «а»"},
      {":", "двоеточие", "пропущено двоеточие", "вместо двоеточия набрано «а»"},
      {";", "точка с запятой", "пропущена точка с запятой", "вместо точки с запятой набрано «а»"},
      {"…", "многоточие", "пропущено многоточие", "вместо многоточия набрано «а»"},
      {"-", "дефис", "пропущен дефис", "вместо дефиса набрано «а»"},
      {"–", "короткое тире", "пропущено короткое тире", "вместо короткого тире набрано «а»"},
      {"—", "тире", "пропущено тире", "вместо тире набрано «а»"},
      {"«", "открывающая кавычка", "пропущена открывающая кавычка",
       "вместо открывающей кавычки набрано «а»"},
      {"»", "закрывающая кавычка", "пропущена закрывающая кавычка",
       "вместо закрывающей кавычки набрано «а»"},
      {"\"", "прямая кавычка", "пропущена прямая кавычка", "вместо прямой кавычки набрано «а»"},
      {"„", "нижняя кавычка", "пропущена нижняя кавычка", "вместо нижней кавычки набрано «а»"},
      {"“", "левая верхняя кавычка", "пропущена левая верхняя кавычка",
       "вместо левой верхней кавычки набрано «а»"},
      {"”", "правая верхняя кавычка", "пропущена правая верхняя кавычка",
       "вместо правой верхней кавычки набрано «а»"},
      {"‘", "левая одиночная кавычка", "пропущена левая одиночная кавычка",
       "вместо левой одиночной кавычки набрано «а»"},
      {"’", "правая одиночная кавычка", "пропущена правая одиночная кавычка",
       "вместо правой одиночной кавычки набрано «а»"},
      {"'", "апостроф", "пропущен апостроф", "вместо апострофа набрано «а»"},
      {"`", "обратный апостроф", "пропущен обратный апостроф",
       "вместо обратного апострофа набрано «а»"},
  };
  for (const Named& n : named) {
    const std::string ch = win1251(n.ch);
    ASSERT_EQ(ch.size(), 1u) << n.name;
    EXPECT_EQ(drill::characterName(ch[0]), win1251(n.name));
    EXPECT_EQ(review("1" + ch + "2", "12"), win1251(n.missed)) << n.name;
    EXPECT_EQ(review("1" + ch + "2", win1251("1а2")), win1251(n.instead)) << n.name;
    MissedChars tally;
    tally.addMisses("1" + ch + "2", "12", diffLine("1" + ch + "2", "12"));
    EXPECT_EQ(tally.text(), win1251(n.name) + win1251(" — 1")) << n.name;
  }
  // The rest are quoted.
  for (const char* quoted : {"а", "Z", "7", "!", "?", "(", "_", "№"})
    EXPECT_EQ(drill::characterName(win1251(quoted)[0]), "") << quoted;

  const Case cases[] = {
      {"a quote for a quote", "«кот»", "\"кот\"",
       "вместо открывающей кавычки набрана прямая кавычка; "
       "вместо закрывающей кавычки набрана прямая кавычка"},
      {"a dash for a hyphen", "а-б", "а—б", "вместо дефиса набрано тире"},
      {"a full stop for a comma", "да, нет", "да. нет", "вместо запятой набрана точка"},
      {"an added full stop", "да", "да.", "лишняя точка"},
      {"an added dash", "а б", "а — б", "лишнее «— »"},
      {"a letter for a full stop", "да.", "даж", "вместо точки набрано «ж»"},
  };
  expectTold(cases);
}

TEST(Review, HugeLinesAreToldUpToTheCap) {
  std::string shown;
  while (shown.size() < 10'000'000) shown += win1251("съешь же ещё этих мягких французских булок ");
  // Two slips in 10 MB: told exactly.
  std::string typed = shown;
  // The sample phrase has no '#', so this is a real difference. It keeps the length, so a position
  // found in shown still fits typed on the next line.
  typed[shown.find(win1251("ж"), 5'000'000)] = '#';
  typed.erase(shown.find(win1251("ё"), 9'000'000), 1);
  const drill::LineDiff two = diffLine(shown, typed);
  EXPECT_EQ(two.quality, drill::DiffQuality::Minimal);
  const drill::AnswerReview review = describeAnswer(shown, typed, two);
  EXPECT_EQ(review.text(), win1251("вместо «ж» набрано «#»; пропущена буква «ё»"));

  // A slip every few thousand characters: the first 20 told, the rest
  // counted.
  typed = shown;
  // Positions run from 1000 to 97,000 in steps of 4000, which makes 25 slips: 20 are told and the
  // 5 left over go into the «и ещё» tail.
  for (size_t at = 1000; at < 100'000; at += 4000) typed[at] = '#';
  const drill::AnswerReview many = describeAnswer(shown, typed, diffLine(shown, typed));
  EXPECT_EQ(many.items.size(), drill::kToldChanges);
  EXPECT_EQ(many.more, win1251("и ещё 5 отличий"));

  // Unrelated text: coarse, said so, and still capped.
  std::string other;
  while (other.size() < 10'000'000)
    other += win1251("в чащах юга жил бы цитрус? да, но фальшивый экземпляр! ");
  const drill::LineDiff coarse = diffLine(shown, other);
  // An ASSERT, because the note and the cap below are only worth checking if the diff really gave
  // up on an exact answer.
  ASSERT_EQ(coarse.quality, drill::DiffQuality::Coarse);
  const drill::AnswerReview rough = describeAnswer(shown, other, coarse);
  EXPECT_LE(rough.items.size(), drill::kToldChanges);
  EXPECT_EQ(rough.note, win1251("отличий так много, что часть их отмечена крупно"));
  // The limit is in bytes and stands against two lines of 10 MB, so quoted stretches have to be
  // shortened as well as their number capped.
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

  // Named characters by their names: «. — 3» was hard to read.
  const Answers signs{{"да, нет.", "да нет"}, {"а.б", "аб"}, {"«да»", "да"}};
  EXPECT_EQ(drill::tallyMissed(signs.log, signs.lines).text(),
            win1251("точка — 2, запятая — 1, открывающая кавычка — 1, закрывающая кавычка — 1"));
}

// Which character was typed for which: single characters typed for others,
// most often first, the Latin look-alikes named.
TEST(Review, TalliesTheCharactersConfused) {
  const Answers run{
      {"ёлка", "елка"},        // е for ё
      {"сон", "cон"},          // Latin c for с
      {"всё ещё", "все еще"},  // е for ё twice
      {"сок", "cок"},          // Latin c for с
      {"да, нет", "да. нет"},  // a full stop for a comma
      {"кот", "кто"},          // a swap: no confusion
      {"будет", "собака"},     // a word for a word: none
      {"дом", "дым"},          // ы for о
      {"cat", "сat"},          // Russian с for Latin c
      {"привет", "ghbdtn"},    // the other layout: none
  };
  const Confusions tally = drill::tallyConfusions(run.log, run.lines);
  EXPECT_EQ(tally.countOf(win1251("ё")[0], win1251("е")[0]), 3u);
  EXPECT_EQ(tally.countOf(win1251("с")[0], 'c'), 2u);
  EXPECT_EQ(tally.countOf(win1251("е")[0], win1251("ё")[0]), 0u);
  EXPECT_EQ(tally.line(2),
            win1251("Чаще всего путали: «е» вместо «ё» — 3, латинская «c» вместо «с» — 2"));
  EXPECT_EQ(tally.text(),
            win1251("«е» вместо «ё» — 3, латинская «c» вместо «с» — 2, точка вместо запятой — 1, "
                    "«ы» вместо «о» — 1, русская «с» вместо «c» — 1"));
  const std::vector<Confusions::Entry> top = tally.mostConfused(1);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0], (Confusions::Entry{win1251("ё")[0], win1251("е")[0], 3}));
  EXPECT_EQ(tally.mostConfused().size(), 5u);
  EXPECT_EQ(Confusions().text(), "");
  EXPECT_EQ(Confusions().line(), "");

  // Blanks and the rest of kNamedChars by their names.
  const Answers blanks{{"a\tb", "a b"}, {"а-б", "а—б"}};
  EXPECT_EQ(drill::tallyConfusions(blanks.log, blanks.lines).text(),
            win1251("пробел вместо табуляции — 1, тире вместо дефиса — 1"));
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

  EXPECT_EQ(drill::noMistakesText(3, false), win1251("Ошибок нет: все строки набраны верно."));
  EXPECT_EQ(drill::noMistakesText(0, false),
            win1251("Ошибок нет: ещё ни одной строки не набрано."));
  EXPECT_EQ(drill::noMistakesText(3, true),
            win1251("Ошибок пока нет: все набранные строки верны."));
  EXPECT_EQ(drill::noMistakesText(0, true),
            win1251("Ошибок пока нет: ещё ни одной строки не набрано."));
}

// The speed counts from Start to the last answer, on the run's own clock:
// neither the seconds after it nor those the review is open count.
class ReviewOfARun : public testing_support::DrillFixture {};

TEST_F(ReviewOfARun, SpeedCountsToTheLastAnswer) {
  writeLines("aaaa\nbbbb\ncccc\n");
  run_->start();
  EXPECT_EQ(run_->counters().lastAnswerAt, 0u);
  for (int i = 0; i < 3; ++i) run_->tick();
  answer(true);
  for (int i = 0; i < 3; ++i) run_->tick();
  answer(false);  // «wrong!», 6 characters, at 6 s
  EXPECT_EQ(run_->counters().lastAnswerAt, 6u);
  for (int i = 0; i < 54; ++i) run_->tick();  // idle, or reading the review
  const drill::RunCounters& k = run_->counters();
  EXPECT_EQ(k.Elapsed, 60u);
  EXPECT_EQ(k.lastAnswerAt, 6u);
  EXPECT_EQ(drill::speedText(k.TypedChars, k.lastAnswerAt),
            win1251("Скорость: 100 знаков в минуту"));  // 10 characters in 6 s
  run_->stop();
  EXPECT_EQ(run_->counters().lastAnswerAt, 6u);
  run_->start();  // a new run starts afresh
  EXPECT_EQ(run_->counters().lastAnswerAt, 0u);
}

// The differences the run keeps from each Next, and the tallies it counts
// from them, are those of the lines it holds when the review opens: through
// a run, a re-drill over other lines in another order, and a Start that
// empties the review and reads a file that changed meanwhile.
TEST_F(ReviewOfARun, KeepsEachDifferenceAsWorkedOutAfresh) {
  const std::string file = win1251("кот\nлес густой\nдом\n") + std::string("ab\0cd\n", 6);
  writeLines(file);
  run_->start();
  // The last letter missed, the first doubled or replaced, as the position
  // falls.
  auto answerWrong = [&] {
    std::string typed = caption(drill::Element::eWord);
    switch (run_->counters().LinePos % 3) {
      case 0:
        typed.pop_back();
        break;
      case 1:
        typed.insert(0, 1, typed[0]);
        break;
      default:
        typed[0] = typed[0] == 'x' ? 'y' : 'x';
    }
    display_.type(typed);
    run_->next();
  };
  while (run_->active()) answerWrong();
  ASSERT_EQ(run_->mistakes().Count(), 4u);
  expectKeptAsWorkedOut(run_->mistakes(), run_->lines());
  expectTalliesAsCountedAfresh(*run_);
  EXPECT_FALSE(run_->tallies().missed.mostMissed().empty());
  EXPECT_FALSE(run_->tallies().confusions.mostConfused().empty());

  run_->redrill();
  ASSERT_TRUE(run_->mistakes().empty());
  answerWrong();
  answer(true);
  answerWrong();
  ASSERT_EQ(run_->mistakes().Count(), 2u);
  expectKeptAsWorkedOut(run_->mistakes(), run_->lines());
  expectTalliesAsCountedAfresh(*run_);

  writeLines(win1251("совсем другая строка\nещё одна\n"));
  run_->start();
  EXPECT_TRUE(run_->mistakes().empty());
  EXPECT_TRUE(run_->tallies().missed.mostMissed().empty());
  EXPECT_TRUE(run_->tallies().confusions.mostConfused().empty());
  answerWrong();
  ASSERT_EQ(run_->mistakes().Count(), 1u);
  expectKeptAsWorkedOut(run_->mistakes(), run_->lines());
  expectTalliesAsCountedAfresh(*run_);
}

// Differences of every quality read as worked out, whether kept from the
// record or worked out when asked, and one whose line the list no longer
// holds (released at close) as that of nothing shown, as before.
TEST(Review, KeepsDifferencesOfEveryQuality) {
  std::string shownWords, otherWords;
  for (int i = 0; otherWords.size() < 200'000; ++i) {
    shownWords += "word" + std::to_string(i * 7 % 1000) + ' ';
    otherWords += "text" + std::to_string(i * 13 % 997) + ',';
  }
  std::string slipped = shownWords.substr(0, 3000);
  for (size_t i = 5; i < slipped.size(); i += 9) slipped[i] = '#';
  std::string longSlips = shownWords;
  for (size_t i = 1; i < longSlips.size(); i += longSlips.size() / 2000) longSlips[i] = '#';
  const std::pair<std::string, std::string> answers[] = {
      {"cat", "ct"},                          // minimal
      {shownWords.substr(0, 3000), slipped},  // near-minimal
      {shownWords, otherWords},               // coarse
      {shownWords, longSlips},                // near-minimal, past the work of a Next
      {"", "typed for a line with nothing shown"}};
  drill::LineList lines;
  drill::MistakeLog log;
  for (const auto& [shown, typed] : answers) {
    lines.Add(shown);
    log.Add(static_cast<uint32_t>(lines.Count() - 1), shown, typed);
  }
  ASSERT_EQ(log.Count(), 5u);
  // The differences that cost a Next too much are worked out when asked.
  EXPECT_EQ((std::vector<bool>{log.kept(0), log.kept(1), log.kept(2), log.kept(3), log.kept(4)}),
            (std::vector<bool>{true, true, false, false, true}));
  drill::LineDiff scratch;
  EXPECT_EQ(log.diff(lines, 1, scratch).quality, drill::DiffQuality::NearMinimal);
  EXPECT_EQ(log.diff(lines, 2, scratch).quality, drill::DiffQuality::Coarse);
  EXPECT_EQ(log.diff(lines, 3, scratch).quality, drill::DiffQuality::NearMinimal);
  expectKeptAsWorkedOut(log, lines);
  expectKeptAsWorkedOut(log, drill::LineList());
}

// An answer whose difference was left for the review leaves the tallies
// to it too: the saved review counts them over the log, in the answers'
// order.
TEST_F(ReviewOfARun, CountsTheTalliesOverTheLogWhenADifferenceWasLeft) {
  std::string words;
  for (int i = 0; words.size() < 200'000; ++i) words += "word" + std::to_string(i * 7 % 1000) + ' ';
  writeLines(words + "\nab\n");
  run_->start();
  while (run_->active()) {
    std::string typed = caption(drill::Element::eWord);
    for (size_t i = 1; i < typed.size(); i += std::max<size_t>(typed.size() / 2000, 2))
      typed[i] = '#';
    display_.type(typed);
    run_->next();
  }
  const drill::MistakeLog& log = run_->mistakes();
  ASSERT_EQ(log.Count(), 2u);
  EXPECT_NE(log.kept(0), log.kept(1));
  EXPECT_FALSE(run_->tallies().whole);
  std::string summary;
  for (const std::string& line : drill::reviewSummary(*run_, drill::tallyMissed(log, run_->lines()),
                                                      drill::tallyConfusions(log, run_->lines())))
    summary += line + "\n";
  EXPECT_TRUE(drill::reviewText(*run_).ends_with("\n\n" + summary));
}
