// A whole run without a window: Start, Next, Stop and the clock, read
// back from every display element.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "drill/linesfile.h"
#include "drill/run.h"
#include "support/drillfixture.h"
#include "support/plaindisplay.h"

namespace fs = std::filesystem;
using drill::Element;
using testing_support::PlainDisplay;
using testing_support::win1251;

// The hours field appears at 3600 seconds, and it is neither padded nor carried into days: 86400
// gives "24:00:00". Below that the text stays in the short form, up to 3599 as "59:59".
TEST(SecondsToClock, MinutesAndSecondsThenWholeHours) {
  // The last case is the largest uint32_t: 1193046 hours are 4294965600 seconds, and the 1695 left
  // over are 28 minutes and 15 seconds. It would show a narrowing of the hours, which no smaller
  // case here would.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00:00"},      {59, "00:59"},     {125, "02:05"},      {3599, "59:59"},
      {3600, "1:00:00"}, {5400, "1:30:00"}, {86400, "24:00:00"}, {4294967295u, "1193046:28:15"}};
  for (const auto& [t, text] : cases) EXPECT_EQ(drill::SecondsToClock(t), text) << t;
}

// The limit is minutes * 60 + seconds, held at 4294967295 where the sum no longer fits 32 bits.
// Wrapping would turn a huge limit into a short one and end a run almost at once.
TEST(TimeLimitOf, SaturatesInsteadOfWrapping) {
  EXPECT_EQ(drill::timeLimitOf(2, 0), 120u);
  EXPECT_EQ(drill::timeLimitOf(0, 0), 0u);
  EXPECT_EQ(drill::timeLimitOf(90, 0), 5400u);
  // 71582788 * 60 = 4294967280, and 15 more is exactly 4294967295. One second further, in the next
  // line, would wrap to 0.
  EXPECT_EQ(drill::timeLimitOf(71582788, 15), 4294967295u);  // exactly the largest
  EXPECT_EQ(drill::timeLimitOf(71582788, 16), 4294967295u);
  EXPECT_EQ(drill::timeLimitOf(4294967295u, 0), 4294967295u);  // -1 from the settings file
  // No minutes and the largest number of seconds: the sum still fits, so this value is passed
  // through and not cut.
  EXPECT_EQ(drill::timeLimitOf(0, 4294967295u), 4294967295u);
}

// The grade is p / (n / 5), rounded to nearest with ties to even and then raised to at least 1. So
// 2.5 goes down to 2 while 3.5 goes up to 4. There is no upper bound: 9 over 6 gives 7. The order
// of the divisions matters, since 9 * 5 / 6 is exactly 7.5 and would round to 8.
TEST(Grade, RoundsToNearestWithTiesToEven) {
  struct Case {
    int64_t p;
    uint64_t n;
    int64_t grade;
  };
  const Case cases[] = {
      {1, 1, 5},  {0, 1, 1},                           // one line: match, mismatch
      {8, 10, 4}, {5, 10, 2}, {7, 10, 4}, {0, 10, 1},  // 4.0, 2.5, 3.5, 0
      {2, 3, 3},                                       // 3.333...
      {3, 10, 2},                                      // 1.5
      {9, 6, 7},                                       // 9 / (6 / 5) falls just below 7.5
      {3, 30, 1},                                      // 0.5 rounds to 0, raised to 1
  };
  for (const Case& c : cases) EXPECT_EQ(drill::grade(c.p, c.n), c.grade) << c.p << "/" << c.n;
}

// The class gives the suite its name and the fixture's members. GoogleTest builds a new fixture
// object for each TEST_F, so a test sets up its own file and settings before it calls Start.
class Run : public testing_support::DrillFixture {};

// One run from Start to its last line, with a right, a wrong and a right answer. The lines are
// shuffled at Start, so the expected text comes from run_->lines() by position and not from the
// file's order.
TEST_F(Run, TypicalRoadOfThreeLines) {
  writeLines("one\r\ntwo\r\nthree\r\n");
  run_->startOrStop();
  EXPECT_EQ(caption(Element::bbStart), win1251("Стоп"));
  EXPECT_EQ(caption(Element::lblLimit), "02:00");
  EXPECT_EQ(caption(Element::lblBdWords), win1251("Бд строк: words.txt"));
  EXPECT_EQ(caption(Element::lblCount), win1251("Всего строк в базе: 3"));
  // lblElapsed holds the number of lines still to answer, the shown one included; the time is in
  // lblTime. It goes down on wrong answers as well as right ones.
  EXPECT_EQ(caption(Element::lblElapsed), win1251("Осталось: 3"));
  EXPECT_EQ(caption(Element::lblErrors), win1251("Ошибок: 0"));
  EXPECT_EQ(caption(Element::lblCorrect), win1251("Правильно: 0"));
  EXPECT_EQ(caption(Element::lblTime), "00:00");
  EXPECT_EQ(caption(Element::eWord), run_->lines()[0]);
  EXPECT_TRUE(display_[Element::bbNext].enabled);
  EXPECT_TRUE(display_[Element::Timer].enabled);
  EXPECT_FALSE(display_[Element::sbStats].visible);
  EXPECT_FALSE(display_[Element::lblOcenka].visible);
  EXPECT_EQ(display_.focus, Element::eInput);

  answer(true);
  EXPECT_EQ(caption(Element::lblElapsed), win1251("Осталось: 2"));
  EXPECT_EQ(caption(Element::lblCorrect), win1251("Правильно: 1"));
  EXPECT_EQ(caption(Element::eWord), run_->lines()[1]);
  EXPECT_EQ(caption(Element::eInput), "");
  answer(false);
  EXPECT_EQ(caption(Element::lblElapsed), win1251("Осталось: 1"));
  EXPECT_EQ(caption(Element::lblCorrect), win1251("Правильно: 1"));
  EXPECT_EQ(caption(Element::lblErrors), win1251("Ошибок: 1"));
  // One second must pass before the last answer, because that answer ends the run and the speed
  // checked below is characters over elapsed seconds.
  run_->tick();
  EXPECT_EQ(caption(Element::lblTime), "00:01");
  // The third answer ends the run without a Stop. Two right of three give 2 / (3 / 5) = 3.33, so
  // the grade is 3.
  answer(true);
  EXPECT_EQ(caption(Element::lblElapsed), win1251("Осталось: 0"));
  EXPECT_EQ(caption(Element::lblCorrect), win1251("Правильно: 2"));
  EXPECT_EQ(caption(Element::eWord), win1251(" << ввод закончен >> "));
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 3"));
  EXPECT_EQ(caption(Element::bbStart), win1251("Пуск"));
  EXPECT_TRUE(display_[Element::lblOcenka].visible);
  EXPECT_TRUE(display_[Element::sbStats].visible);
  EXPECT_FALSE(display_[Element::bbNext].enabled);
  EXPECT_FALSE(display_[Element::Timer].enabled);
  EXPECT_EQ(run_->counters().Attempts, 3);
  // Characters of wrong answers count too: the 6 in the middle is the length of what answer(false)
  // types.
  EXPECT_EQ(run_->counters().TypedChars,
            static_cast<int64_t>(run_->lines()[0].size() + 6 + run_->lines()[2].size()));
  // The 11 characters are 3 + 3 + 5, so neither the carriage return nor the line feed belongs to a
  // line. With one second on the clock the speed equals the number of typed characters.
  EXPECT_EQ(run_->statistics('.'),
            win1251("Статистика: \rКолич. символов в Бд: 11\rКолич. введенных символов: ") +
                std::to_string(run_->counters().TypedChars) + win1251("\rСр. скорость: ") +
                std::to_string(run_->counters().TypedChars) + win1251(" симв./сек"));
}

// A stopped run is graded against the whole file, so lines that were never reached lower the
// grade. Three right of the four answered would be 3.75 and give 4; three of ten give 2.
TEST_F(Run, StopGradesTheAnsweredLines) {
  writeLines("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  run_->startOrStop();
  answer(true), answer(false), answer(true), answer(true);
  // The same call starts an idle run and stops an active one. Six lines are still unanswered here,
  // so this is a Stop.
  run_->startOrStop();
  EXPECT_EQ(caption(Element::eWord), win1251(" << ввод прерван >> "));
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 2"));  // 3 / (10 / 5) = 1.5
  EXPECT_EQ(caption(Element::lblErrors), win1251("Ошибок: 1"));
  EXPECT_EQ(caption(Element::bbStart), win1251("Пуск"));
  EXPECT_FALSE(display_[Element::bbNext].enabled);
  EXPECT_FALSE(display_[Element::Timer].enabled);
  EXPECT_TRUE(display_[Element::sbStats].visible);
}

TEST_F(Run, TimeOutEndsTheRunAtTheLimit) {
  writeLines("a\nb\n");
  // Both parts are set before Start, as the limit is worked out there: 0 * 60 + 2 seconds.
  settings_.LimitMin = 0;
  settings_.LimitSec = 2;
  run_->startOrStop();
  EXPECT_EQ(caption(Element::lblLimit), "00:02");
  answer(true);
  run_->tick();
  // After the first tick the clock is one second short of the limit, so the button must still
  // offer Stop. The second tick reaches the limit and ends the run in the same call.
  EXPECT_EQ(caption(Element::bbStart), win1251("Стоп"));
  run_->tick();
  EXPECT_EQ(caption(Element::lblTime), "00:02");
  EXPECT_EQ(caption(Element::eWord), win1251(" << время истекло >> "));
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 2"));  // 1 / (2 / 5) = 2.5, ties to even
  EXPECT_EQ(caption(Element::bbStart), win1251("Пуск"));
  EXPECT_FALSE(display_[Element::Timer].enabled);
  EXPECT_FALSE(display_[Element::bbNext].enabled);
}

// Zero is a real limit and does not mean "no limit". The clock is already at 1 after the first
// tick, so the check has to be "at or past the limit"; a test for equality would miss 0. No right
// answer gives a grade of 0, raised to 1.
TEST_F(Run, ALimitOfZeroEndsAtTheFirstTick) {
  writeLines("a\n");
  settings_.LimitMin = 0;
  run_->startOrStop();
  run_->tick();
  EXPECT_EQ(caption(Element::eWord), win1251(" << время истекло >> "));
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 1"));
}

// The file has no line end after its last line, and that line still counts. With one line the
// grade can be just 5 or 1. The second Start on the same object also shows that the right answer
// of the first run is not carried over.
TEST_F(Run, OneLineFileEndsAtTheFirstAnswer) {
  writeLines("only");
  run_->startOrStop();
  answer(true);
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 5"));
  run_->startOrStop();
  answer(false);
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 1"));
}

TEST_F(Run, ComparisonIsExactByteForByte) {
  writeLines(win1251("Пример\n"));
  // A space after, a small first letter and a space before: nothing is trimmed or folded. As the
  // file has one line, next() ends the run, so each pass begins with a true Start and the error
  // count is 1 again.
  for (const std::string& typed : {win1251("Пример "), win1251("пример"), win1251(" Пример")}) {
    run_->startOrStop();
    display_.type(typed);
    run_->next();
    EXPECT_EQ(caption(Element::lblErrors), win1251("Ошибок: 1")) << typed;
  }
}

// A lone line end makes a list of one empty line, unlike a file of no bytes, which makes Start
// throw. Empty input is taken as an empty press and not as an answer, so an entry of this kind can
// be answered just with some text, which is wrong.
TEST_F(Run, AnEmptyEntryCannotBeMatched) {
  writeLines("\n");
  run_->startOrStop();
  EXPECT_EQ(caption(Element::eWord), "");
  answer(false);
  EXPECT_EQ(caption(Element::lblErrors), win1251("Ошибок: 1"));
}

TEST_F(Run, EmptyPressWarnsAndCountsNothing) {
  writeLines("0\n1\n2\n3\n4\n5\n");
  run_->startOrStop();
  const std::string shown = caption(Element::eWord);
  for (int i = 0; i < 4; ++i) {
    // The focus is cleared before each press; otherwise the value left by Start would satisfy the
    // check even if next() never set it.
    display_.focus.reset();
    display_.type("");
    run_->next();
    EXPECT_EQ(display_.focus, Element::eInput);
  }
  // One warning for each press, held as a pair of message and title. Neither the attempts nor the
  // shown line may move.
  ASSERT_EQ(display_.warnings.size(), 4u);
  EXPECT_EQ(display_.warnings[0].first, win1251("Чтобы продолжить, нужно ввести текст!"));
  EXPECT_EQ(display_.warnings[0].second, win1251("Внимание!"));
  EXPECT_EQ(run_->counters().Attempts, 0);
  EXPECT_EQ(caption(Element::eWord), shown);
  // Five answers leave one of the six lines open, so the run is still active and the next call is
  // a Stop. The grade is 5 / (6 / 5) = 4.17, rounded to 4.
  for (int i = 0; i < 5; ++i) answer(true);
  run_->startOrStop();
  EXPECT_EQ(caption(Element::lblOcenka),
            win1251("Оценка: 4"));  // 5 of 6, the empty presses add nothing
}

// The clock keeps going while the warning is up, so next() can come back from it to a run that has
// ended. It must leave the end banner and the idle button as they are, and still put the focus in
// the input.
TEST_F(Run, TickWhileTheWarningIsOpenMayEndTheRun) {
  writeLines("a\nb\n");
  settings_.LimitMin = 0;
  settings_.LimitSec = 1;
  run_->startOrStop();
  // The hook calls tick() from inside next(). With a limit of one second this single tick ends the
  // run.
  display_.whileWarningOpen = [&] { run_->tick(); };
  display_.type("");
  run_->next();
  EXPECT_EQ(caption(Element::eWord), win1251(" << время истекло >> "));
  EXPECT_EQ(caption(Element::bbStart), win1251("Пуск"));
  EXPECT_EQ(display_.focus, Element::eInput);
}

// What each step tells a screen reader comes from the run itself: the
// answer's verdict and the errors, the line to type next, or how the run
// ended, in the banner's words, and its grade. Steps that change none of
// it tell nothing.
TEST_F(Run, EachStepMakesItsNews) {
  writeLines("one\ntwo\nthree\n");
  settings_.LimitMin = 0;
  settings_.LimitSec = 2;
  // One row is an action and the news expected right after it. The rows form a script on one run,
  // so each depends on the state left by those above, and moving or removing one changes what the
  // later rows should expect.
  struct Step {
    const char* name;
    std::function<void()> act;
    bool answered;
    bool right;
    uint32_t errors;
    bool nextLine;
    const char* banner;  // UTF-8; "" while the run goes on
    int64_t grade;
  };
  // Returns an action instead of typing at once, because the table is built in full before its
  // first step runs.
  const auto type = [&](const char* text) {
    return [this, text] {
      display_.type(text);
      run_->next();
    };
  };
  // The errors column is the running total in rows that answer a line and 0 elsewhere: the tick
  // after the wrong answer tells 0, the last right answer tells 1. The limit is two seconds, so
  // the one tick of the first run does not end it. Each Start sets the clock back, and the third
  // run needs both of its ticks. Its grade is 1, with nothing answered.
  const Step steps[] = {
      {"Start", [&] { run_->startOrStop(); }, false, false, 0, true, "", 0},
      {"right", [&] { answer(true); }, true, true, 0, true, "", 0},
      {"wrong", [&] { answer(false); }, true, false, 1, true, "", 0},
      {"tick short of the limit", [&] { run_->tick(); }, false, false, 0, false, "", 0},
      {"empty answer", type(""), false, false, 0, false, "", 0},
      {"the last line right", [&] { answer(true); }, true, true, 1, false, "ввод закончен", 3},
      {"Start again", [&] { run_->startOrStop(); }, false, false, 0, true, "", 0},
      {"Stop", [&] { run_->startOrStop(); }, false, false, 0, false, "ввод прерван", 1},
      {"Start once more", [&] { run_->startOrStop(); }, false, false, 0, true, "", 0},
      {"tick", [&] { run_->tick(); }, false, false, 0, false, "", 0},
      {"tick at the limit", [&] { run_->tick(); }, false, false, 0, false, "время истекло", 1},
      {"failed Start",
       [&] {
         // The exception is caught within the step so that the loop can go on to check the news.
         // It must be blank by then, with nothing left of the time-out told by the row above.
         fs::remove(folder_ / "words.txt");
         EXPECT_THROW(run_->startOrStop(), drill::IoError);
       },
       false, false, 0, false, "", 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    const drill::StepNews& news = run_->news();
    EXPECT_EQ(news.answered, step.answered);
    EXPECT_EQ(news.right, step.right);
    EXPECT_EQ(news.errors, step.errors);
    ASSERT_EQ(news.nextLine.has_value(), step.nextLine);
    if (news.nextLine) {
      EXPECT_EQ(*news.nextLine, caption(Element::eWord));
    }
    // An empty banner in the table stands for a run that has not ended, so one column gives both
    // expectations.
    EXPECT_EQ(news.ended, *step.banner != '\0');
    EXPECT_EQ(news.banner, win1251(step.banner));
    EXPECT_EQ(news.grade, step.grade);
    if (news.ended) {
      // The grade in the news and the grade on the screen must agree; this compares them through
      // the same caption function.
      EXPECT_EQ(caption(Element::lblOcenka), drill::gradeCaption(step.grade));
    }
  }
}

// The window tells the end of a run as the grade is written: the run's
// news says how it ended by then. A tick that ends the run behind the
// empty answer's warning tells its own news, and the empty answer none.
TEST_F(Run, NewsOfTheEndIsThereWhenTheGradeIsWritten) {
  // Notes the banner in the run's news at the moment the grade's caption is written, before the
  // caption is passed on. Looking after the call would be too late to tell which of the two was
  // set first.
  struct GradeWatch : PlainDisplay {
    const drill::DrillRun* run = nullptr;
    std::vector<std::string> bannersAtGrade;
    void setCaption(Element e, std::string_view text) override {
      if (e == Element::lblOcenka) bannersAtGrade.emplace_back(run->news().banner);
      PlainDisplay::setCaption(e, text);
    }
  } display;
  writeLines("a\nb\n");
  settings_.LimitMin = 0;
  settings_.LimitSec = 1;
  drill::DrillRun run(display, settings_, folder_.string() + "/");
  // The run needs the display when it is built, so the pointer back can be set just afterwards. It
  // has to be set before anything writes the grade, since setCaption follows it without a check.
  display.run = &run;
  run.startOrStop();
  display.whileWarningOpen = [&] {
    run.tick();
    EXPECT_TRUE(run.news().ended);
  };
  display.type("");
  run.next();
  // A single entry also shows that the grade is written once, by the tick, and not again when
  // next() resumes. After next() the news is that of the empty press, which ended nothing.
  EXPECT_EQ(display.bannersAtGrade, std::vector<std::string>{win1251("время истекло")});
  EXPECT_FALSE(run.news().ended);
}

TEST_F(Run, ShownLineEndsAtNul) {
  // The length is given because a string built from the literal alone would stop at the NUL and
  // lose "cd" and the line end.
  writeLines(std::string("ab\0cd\n", 6));
  run_->startOrStop();
  EXPECT_EQ(caption(Element::eWord), "ab");
  answer(true);
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 5"));
  EXPECT_EQ(run_->lines().chars(), 5u);  // the statistics still count the whole entry
}

// 65539 lines do not fit a 16-bit count, which would wrap to 3. There are no ticks, so the time
// limit cannot end the run early. The position stays on the last line, n - 1, and does not step
// past the end.
TEST_F(Run, MoreThan65536LinesRunToTheEnd) {
  std::string text;
  const int n = 65536 + 3;
  for (int i = 0; i < n; ++i) text += std::to_string(i) + "\n";
  writeLines(text);
  run_->startOrStop();
  for (int i = 0; i < n; ++i) answer(true);
  EXPECT_EQ(run_->counters().LinePos, static_cast<uint32_t>(n - 1));
  EXPECT_EQ(caption(Element::eWord), win1251(" << ввод закончен >> "));
  EXPECT_EQ(caption(Element::lblCorrect), win1251("Правильно: 65539"));
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 5"));
}

// Start works in steps and does not undo them when loading fails. The test pins where the line
// lies: the grade, file name, limit and counters are already new, while the button, banner, error
// caption and statistics button still belong to the previous run.
TEST_F(Run, FailedStartAfterARunKeepsWhatItDidNotReach) {
  writeLines("a\nb\n");
  run_->startOrStop();
  answer(true);
  run_->tick();
  run_->startOrStop();  // Stop
  const std::string banner = caption(Element::eWord);
  const std::string errors = caption(Element::lblErrors);

  settings_.WordsFile = "missing.txt";
  settings_.LimitMin = 1;
  // A missing file and an empty one fail in different ways, so the type of the exception is
  // checked as well as its text. FAIL() returns from the test, so nothing below runs after a Start
  // that wrongly succeeds.
  try {
    run_->startOrStop();
    FAIL() << "Start succeeded";
  } catch (const drill::IoError& e) {
    EXPECT_EQ(e.code(), 2);
    EXPECT_STREQ(e.what(), "File not found");
  }
  writeLines("", "empty.txt");
  settings_.WordsFile = "empty.txt";
  try {
    run_->startOrStop();
    // The handler for IoError stands first because handlers are tried in order; an empty file must
    // not end up in it.
    FAIL() << "Start succeeded";
  } catch (const drill::IoError&) {
    FAIL() << "an empty file is no input/output error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (0)");
  }
  // Steps before the load took effect...
  EXPECT_FALSE(display_[Element::lblOcenka].visible);
  EXPECT_EQ(caption(Element::lblBdWords), win1251("Бд строк: empty.txt"));
  EXPECT_EQ(caption(Element::lblLimit), "01:00");
  EXPECT_EQ(run_->counters().Attempts, 0);
  EXPECT_EQ(run_->counters().Elapsed, 0u);
  // ...the run did not become active, and the rest stays as the last run left it.
  EXPECT_EQ(caption(Element::bbStart), win1251("Пуск"));
  EXPECT_FALSE(display_[Element::bbNext].enabled);
  EXPECT_FALSE(display_[Element::Timer].enabled);
  EXPECT_TRUE(display_[Element::sbStats].visible);
  EXPECT_EQ(caption(Element::eWord), banner);
  EXPECT_EQ(caption(Element::lblErrors), errors);
  // The empty list has already replaced the old lines, so the database counts 0 characters. With
  // no time on the clock the speed is told as 0 and there is no division by zero.
  EXPECT_EQ(run_->statistics('.'),
            win1251("Статистика: \rКолич. символов в Бд: 0\rКолич. введенных символов: 0\r"
                    "Ср. скорость: 0 симв./сек"));
}

TEST_F(Run, StartAgainBeginsAfresh) {
  writeLines("a\nb\nc\nd\n");
  // The seed source gives a different number at each call, so the second Start does not repeat the
  // seed of the first.
  int seed = 1;
  run_->setSeedSource([&] { return seed++; });
  run_->startOrStop();
  // A wrong answer and a tick make the errors, attempts and clock differ from zero; without them
  // the zeros checked after the restart would prove nothing.
  answer(false);
  run_->tick();
  run_->startOrStop();
  run_->startOrStop();
  EXPECT_EQ(run_->counters().ErrorCount, 0u);
  EXPECT_EQ(run_->counters().Attempts, 0);
  EXPECT_EQ(run_->counters().Elapsed, 0u);
  EXPECT_EQ(caption(Element::lblErrors), win1251("Ошибок: 0"));
  EXPECT_EQ(caption(Element::lblTime), "00:00");
  EXPECT_FALSE(display_[Element::sbStats].visible);
  EXPECT_FALSE(display_[Element::lblOcenka].visible);
}

// The review's log: a wrong answer is kept with the line it was typed for,
// a right one or an empty press is not, and Start forgets the last run's,
// a Start that fails included.
TEST_F(Run, WrongAnswersAreLoggedWithTheirLines) {
  writeLines("one\ntwo\nthree\nfour\n");
  run_->startOrStop();
  const auto typeAndNext = [&](const std::string& text) {
    display_.type(text);
    run_->next();
  };
  typeAndNext(caption(Element::eWord));        // right: line 0
  typeAndNext(caption(Element::eWord) + "x");  // wrong: line 1
  typeAndNext("");                             // an empty press answers nothing
  typeAndNext(win1251("тво"));                 // wrong: line 2
  // The reference is taken once and read again after later Starts, so the run has to empty this
  // same log and not put another in its place.
  const drill::MistakeLog& log = run_->mistakes();
  ASSERT_EQ(log.Count(), 2u);
  EXPECT_EQ(log.line(0), 1u);
  EXPECT_EQ(log.typed(0), std::string(run_->lines()[1]) + "x");
  // The log keeps the position of the line and finds the text in the list it is handed. An entry
  // therefore has meaning just with the lines of the run it was made in.
  EXPECT_EQ(log.shown(run_->lines(), 0), run_->lines()[1]);
  EXPECT_EQ(log.line(1), 2u);
  EXPECT_EQ(log.typed(1), win1251("тво"));
  typeAndNext("last wrong");  // the last line ends the run and is still logged
  ASSERT_EQ(log.Count(), 3u);
  EXPECT_EQ(log.line(2), 3u);
  EXPECT_EQ(log.typed(2), "last wrong");

  run_->startOrStop();
  EXPECT_TRUE(log.empty());
  // Puts one entry in the log, so that finding it empty after the failed Start shows that it was
  // cleared.
  answer(false);
  run_->startOrStop();  // Stop
  settings_.WordsFile = "missing.txt";
  EXPECT_THROW(run_->startOrStop(), drill::IoError);
  EXPECT_TRUE(log.empty());
}

// A run over lines given to it is the run a Start over a file of the same
// lines would be: the same screen, the same shuffle of the same seed, with
// the given source named in place of the file; no file is read.
TEST_F(Run, StartOverGivenLinesIsAStartWithoutTheFile) {
  writeLines("one\ntwo\nthree\nfour\n");
  run_->startOrStop();
  run_->startOrStop();  // Stop, so that both starts follow a graded run
  run_->startOrStop();
  answer(false);
  const PlainDisplay::Screen fromFile = display_.snapshot();
  // A copy is needed, because the next start replaces the lines inside the run.
  const drill::LineList fileOrder = run_->lines();
  run_->startOrStop();  // Stop

  // With the file gone, any attempt to read it would throw. The given lines are added in the
  // file's order, since the shuffle's result depends on the order it begins with as well as on the
  // seed.
  fs::remove(folder_ / "words.txt");
  drill::LineList given;
  for (const char* line : {"one", "two", "three", "four"}) given.Add(line);
  run_->start(given, win1251("строки с ошибками"));
  answer(false);
  PlainDisplay::Screen expected = fromFile;
  // The name of the source is the one difference allowed between the two screens; differences()
  // gives an empty text when they agree.
  expected.el[Element::lblBdWords].caption = win1251("Бд строк: строки с ошибками");
  EXPECT_EQ(display_.differences(expected), "");
  ASSERT_EQ(run_->lines().Count(), fileOrder.Count());
  for (size_t i = 0; i < fileOrder.Count(); ++i) EXPECT_EQ(run_->lines()[i], fileOrder[i]) << i;
  EXPECT_EQ(run_->mistakes().Count(), 1u);

  const PlainDisplay::Screen before = display_.snapshot();
  // An empty list is refused before anything is touched, so the run under way keeps its screen and
  // its four lines. This differs from an empty file, where the failure comes after some captions
  // have changed.
  EXPECT_THROW(run_->start(drill::LineList(), "none"), std::invalid_argument);
  EXPECT_EQ(display_.differences(before), "");
  EXPECT_EQ(run_->lines().Count(), 4u);
}

// The re-drill runs once over each line typed wrong (a line of the file
// twice over counts once, shown up to its NUL), as a run of its own:
// counted, graded, the wrong answers forgotten at its start; the next
// Start reads the file again. With no wrong answer it does nothing.
TEST_F(Run, RedrillRunsOverTheLinesTypedWrong) {
  // The length of 12 takes in the NUL of the fifth line, which is shown as "d".
  writeLines(std::string("a\nb\na\nc\nd\0x\n", 12));
  run_->redrill();
  EXPECT_EQ(caption(Element::bbStart), win1251("Пуск"));
  EXPECT_EQ(run_->lines().Count(), 0u);

  run_->startOrStop();
  std::vector<std::string> wrong;
  for (int i = 0; i < 5; ++i) {
    const std::string shown = caption(Element::eWord);
    const bool right = shown == "b" || shown == "c";
    // Collects the lines answered wrong, each once and in the order of the first mistake. "a"
    // comes up twice and is wrong both times, so three wrong answers make two lines.
    if (!right && std::find(wrong.begin(), wrong.end(), shown) == wrong.end())
      wrong.push_back(shown);
    answer(right);
  }
  EXPECT_EQ(caption(Element::eWord), win1251(" << ввод закончен >> "));
  ASSERT_EQ(wrong.size(), 2u);  // a, twice, and d
  ASSERT_TRUE(run_->canRedrill());
  run_->tick();
  run_->redrill();
  EXPECT_FALSE(run_->canRedrill());
  EXPECT_EQ(caption(Element::bbStart), win1251("Стоп"));
  EXPECT_EQ(caption(Element::lblCount), win1251("Всего строк в базе: 2"));
  EXPECT_EQ(caption(Element::lblBdWords), win1251("Бд строк: строки с ошибками"));
  EXPECT_EQ(caption(Element::lblTime), "00:00");
  EXPECT_EQ(run_->counters().Attempts, 0);
  EXPECT_EQ(run_->counters().Elapsed, 0u);
  EXPECT_TRUE(display_[Element::Timer].enabled);
  ASSERT_TRUE(run_->news().nextLine);
  EXPECT_EQ(*run_->news().nextLine, caption(Element::eWord));
  // In the shuffle's order of the lines in the order first typed wrong.
  drill::LineList order;
  for (const std::string& line : wrong) order.Add(line);
  // Repeats the re-drill's own shuffle, with the same seed on the same starting order. Any other
  // starting order, such as that of the file, could give a different result and fail the
  // comparison.
  drill::shuffleLines(order, 12345);
  ASSERT_EQ(run_->lines().Count(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(run_->lines()[i], order[i]) << i;

  answer(true);
  answer(false);
  EXPECT_EQ(caption(Element::eWord), win1251(" << ввод закончен >> "));
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 2"));  // 1 / (2 / 5) = 2.5
  // The log holds the re-drill's one mistake and none of the three from the run before it.
  EXPECT_EQ(run_->mistakes().Count(), 1u);
  // An ordinary Start goes back to the file, with its five lines and its name; the shorter list
  // does not outlive the re-drill.
  run_->startOrStop();
  EXPECT_EQ(caption(Element::lblCount), win1251("Всего строк в базе: 5"));
  EXPECT_EQ(caption(Element::lblBdWords), win1251("Бд строк: words.txt"));
  EXPECT_FALSE(run_->canRedrill());
}
