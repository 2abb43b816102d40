// The review as one text, for the file «Сохранить…» writes, and the lines
// under its rows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "drill/cp1251.h"
#include "drill/reviewtext.h"
#include "support/drillfixture.h"

using drill::Element;
using testing_support::win1251;

class ReviewText : public testing_support::DrillFixture {};

// Each wrong answer with its whole lines and its words, then the tally,
// the speed and the share of right lines, as the window shows them; a tab
// stays a tab and a control character shows as «·», so that every line of
// the review is one line of the file.
TEST_F(ReviewText, TellsEveryWrongAnswerThenTheSummary) {
  writeLines(win1251("кот\nлес\na\tb\nдом\n"));
  run_->startOrStop();
  // What is typed for each line, whatever the shuffle's order.
  const std::map<std::string, std::string> typed = {{win1251("кот"), win1251("кт")},
                                                    {win1251("лес"), win1251("лес")},
                                                    {"a\tb", "a\tb\x01\x02"},
                                                    {win1251("дом"), win1251("дам")}};
  std::string expected = cp1251::fromUtf8("Разбор ошибок\n\n");
  const std::map<std::string, std::string> words = {
      {win1251("кот"), win1251("пропущена буква «о»")},
      {"a\tb", win1251("лишнее «") + "\xB7\xB7" + win1251("»")},
      {win1251("дом"), win1251("вместо «о» набрано «а»")}};
  for (int i = 0; i < 4; ++i) {
    const std::string shown = caption(Element::eWord);
    const std::string answer = typed.at(shown);
    if (answer != shown) {
      const std::string typedInFile = answer == "a\tb\x01\x02" ? "a\tb\xB7\xB7" : answer;
      expected += win1251("Строка:  ") + shown + "\n" + win1251("Набрано: ") + typedInFile + "\n" +
                  win1251("Отличия: ") + words.at(shown) + "\n\n";
    }
    run_->tick();
    display_.type(answer);
    run_->next();
  }
  const drill::MissedChars tally = drill::tallyMissed(run_->mistakes(), run_->lines());
  const drill::Confusions confusions = drill::tallyConfusions(run_->mistakes(), run_->lines());
  const std::vector<std::string> summary = drill::reviewSummary(*run_, tally, confusions);
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[0], win1251("Чаще всего ошибки в символах: о — 2"));
  EXPECT_EQ(summary[1], win1251("Чаще всего путали: «а» вместо «о» — 1"));
  EXPECT_EQ(summary[2], drill::speedText(run_->counters().TypedChars, 4));
  EXPECT_EQ(summary[3], win1251("Верно набрано строк: 1 из 4 (25 %)"));
  for (const std::string& line : summary) expected += line + "\n";
  EXPECT_EQ(cp1251::toUtf8(drill::reviewText(*run_)), cp1251::toUtf8(expected));
}

// With no wrong answer the review is its title and the one line, and once
// a line was answered the figures under it.
TEST_F(ReviewText, NoMistakesIsTheOneLineAndTheFigures) {
  writeLines("a\n");
  EXPECT_EQ(drill::reviewText(*run_), win1251("Разбор ошибок\n\nОшибок нет: ещё ни одной строки "
                                              "не набрано.\n"));
  run_->startOrStop();
  answer(true);
  EXPECT_EQ(drill::reviewSummary(*run_, {}, {}),
            (std::vector<std::string>{win1251("Ошибок нет: все строки набраны верно."),
                                      drill::speedText(run_->counters().TypedChars, 1),
                                      win1251("Верно набрано строк: 1 из 1 (100 %)")}));
}
