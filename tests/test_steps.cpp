// Each step of Start, Next, Stop and the tick, seen on the whole display:
// a step left out, weakened or added shows as an element that differs.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "drill/errortext.h"
#include "drill/linesfile.h"
#include "drill/run.h"
#include "support/drillfixture.h"
#include "support/plaindisplay.h"

using drill::Element;
using testing_support::PlainDisplay;
using testing_support::win1251;

namespace {

std::string numberedLines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "line" + std::to_string(i) + "\r\n";
  return text;
}

std::vector<std::string> order(const drill::LineList& lines) {
  std::vector<std::string> order;
  for (size_t i = 0; i < lines.Count(); ++i) order.emplace_back(lines[i]);
  return order;
}

}  // namespace

class Steps : public testing_support::DrillFixture {
 protected:
  // Every element as it is now, to be changed into what a step must leave.
  PlainDisplay::Screen now() { return display_.snapshot(); }
  static void set(PlainDisplay::Screen& s, Element e, const std::string& caption) {
    s.el[e].caption = caption;
  }
};

// --- the three ends of a run ---------------------------------------------

enum class End { LastLine, Stop, TimeOut };

struct EndCase {
  const char* name;
  End end;
  const char* banner;
  const char* grade;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunEnds : public Steps, public ::testing::WithParamInterface<EndCase> {};

// Five lines; three answered with one error (and for the last-line end all
// five, two wrong), then the end. Stop and the time-out grade the answers
// less the errors: 2 of 5 gives 2, where the answers alone would give 3.
// Whatever the end, the input box is emptied even when it holds text, the
// grade and the statistics button come up, the run becomes idle, and no
// other element changes; only the last Next moves the focus (to the input).
TEST_P(RunEnds, LeaveTheRunIdleWithItsGrade) {
  const EndCase& c = GetParam();
  writeLines(numberedLines(5));
  settings_.LimitMin = 0;
  settings_.LimitSec = 10;
  run_->startOrStop();
  answer(true), answer(false), answer(true);
  for (int i = 0; i < 9; ++i) run_->tick();
  if (c.end == End::LastLine) answer(true);

  display_.type(c.end == End::LastLine ? "wrong!" : "half-typed");
  display_.focus = c.end == End::Stop ? std::optional(Element::bbStart) : std::nullopt;
  PlainDisplay::Screen want = now();
  set(want, Element::eWord, win1251(c.banner));
  set(want, Element::eInput, "");
  set(want, Element::bbStart, win1251("Пуск"));
  want.el[Element::bbNext].enabled = false;
  want.el[Element::Timer].enabled = false;
  want.el[Element::sbStats].visible = true;
  want.el[Element::lblOcenka].visible = true;
  set(want, Element::lblOcenka, win1251(c.grade));
  switch (c.end) {
    case End::LastLine:
      set(want, Element::lblErrors, win1251("Ошибок: 2"));
      set(want, Element::lblElapsed, win1251("Осталось: 0"));
      set(want, Element::lblCorrect, win1251("Правильно: 3"));
      want.focus = Element::eInput;
      run_->next();
      break;
    case End::Stop:
      run_->startOrStop();
      break;
    case End::TimeOut:
      set(want, Element::lblTime, "00:10");
      run_->tick();
      break;
  }
  EXPECT_EQ(display_.differences(want), "");
  EXPECT_FALSE(run_->active());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunEnds,
    ::testing::Values(EndCase{"LastLine", End::LastLine, " << ввод закончен >> ", "Оценка: 3"},
                      EndCase{"Stop", End::Stop, " << ввод прерван >> ", "Оценка: 2"},
                      EndCase{"TimeOut", End::TimeOut, " << время истекло >> ", "Оценка: 2"}),
    [](const auto& row) { return std::string(row.param.name); });

// --- Start -----------------------------------------------------------------

struct StartCase {
  const char* name;
  uint32_t limitMin, limitSec;
  uint32_t timeLimit;
  const char* limitText;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartSteps : public Steps, public ::testing::WithParamInterface<StartCase> {};

// A Start after an ended run, with other settings and another file: every
// element takes its Start value, whatever the run before left there; the
// grade label is hidden but keeps its text.
TEST_P(StartSteps, EveryElementStartsAfresh) {
  const StartCase& c = GetParam();
  writeLines("a\nb\n");
  run_->startOrStop();
  answer(false);
  run_->tick(), run_->tick(), run_->tick();
  run_->startOrStop();

  writeLines(numberedLines(7), "other.txt");
  settings_.WordsFile = "other.txt";
  settings_.LimitMin = c.limitMin;
  settings_.LimitSec = c.limitSec;
  display_.type("typed while idle");
  display_.focus = Element::bbStart;
  PlainDisplay::Screen want = now();
  want.el[Element::lblOcenka].visible = false;
  want.el[Element::sbStats].visible = false;
  set(want, Element::lblBdWords, win1251("Бд строк: other.txt"));
  set(want, Element::lblLimit, c.limitText);
  set(want, Element::lblCount, win1251("Всего строк в базе: 7"));
  set(want, Element::lblErrors, win1251("Ошибок: 0"));
  set(want, Element::lblCorrect, win1251("Правильно: 0"));
  set(want, Element::lblElapsed, win1251("Осталось: 7"));
  set(want, Element::lblTime, "00:00");
  set(want, Element::eInput, "");
  set(want, Element::bbStart, win1251("Стоп"));
  want.el[Element::bbNext].enabled = true;
  want.el[Element::Timer].enabled = true;
  want.focus = Element::eInput;
  run_->startOrStop();
  set(want, Element::eWord, std::string(run_->lines()[0]));
  EXPECT_EQ(display_.differences(want), "");
  EXPECT_TRUE(run_->active());

  const drill::RunCounters& k = run_->counters();
  EXPECT_EQ(k.LinePos, 0u);
  EXPECT_EQ(k.ErrorCount, 0u);
  EXPECT_EQ(k.Elapsed, 0u);
  EXPECT_EQ(k.Attempts, 0);
  EXPECT_EQ(k.TypedChars, 0);
  EXPECT_EQ(k.TimeLimit, c.timeLimit);
  EXPECT_EQ(run_->lines().Count(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Limits, StartSteps,
                         ::testing::Values(StartCase{"Defaults", 2, 0, 120, "02:00"},
                                           StartCase{"NinetyMinutes", 90, 0, 5400, "1:30:00"},
                                           StartCase{"MinusOneMinutesSaturates", 4294967295u, 0,
                                                     4294967295u, "1193046:28:15"},
                                           StartCase{"LargestSecondsAddUp", 71582788, 16,
                                                     4294967295u, "1193046:28:15"}),
                         [](const auto& row) { return std::string(row.param.name); });

struct FailCase {
  const char* name;
  bool earlierRun;
  const char* file;  // nullptr: no lines file
  const char* error;
  bool ioError;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailedStart : public Steps, public ::testing::WithParamInterface<FailCase> {};

// A Start that cannot load hides the grade, empties the list, zeroes the
// counters and shows the new file name and limit; every other element, the
// text in the input box and the focus included, stays as it was.
TEST_P(FailedStart, TouchesOnlyWhatComesBeforeTheLoad) {
  const FailCase& c = GetParam();
  if (c.earlierRun) {
    writeLines("a\nb\n");
    run_->startOrStop();
    answer(true), answer(false);
    run_->tick();
  }
  settings_.WordsFile = "next.txt";
  settings_.LimitMin = 3;
  if (c.file) writeLines(c.file, "next.txt");
  display_.type("typed while idle");
  display_.focus = Element::bbStart;
  PlainDisplay::Screen want = now();
  want.el[Element::lblOcenka].visible = false;
  set(want, Element::lblBdWords, win1251("Бд строк: next.txt"));
  set(want, Element::lblLimit, "03:00");
  try {
    run_->startOrStop();
    ADD_FAILURE() << "Start succeeded";
  } catch (const drill::IoError& e) {
    EXPECT_TRUE(c.ioError);
    EXPECT_STREQ(e.what(), c.error);
  } catch (const std::runtime_error& e) {
    EXPECT_FALSE(c.ioError);
    EXPECT_STREQ(e.what(), c.error);
  }
  EXPECT_EQ(display_.differences(want), "");
  EXPECT_FALSE(run_->active());
  EXPECT_EQ(run_->lines().Count(), 0u);
  const drill::RunCounters& k = run_->counters();
  EXPECT_EQ(k.LinePos + k.ErrorCount + k.Elapsed, 0u);
  EXPECT_EQ(k.Attempts, 0);
  EXPECT_EQ(k.TypedChars, 0);
  EXPECT_EQ(k.TimeLimit, 180u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStart,
    ::testing::Values(FailCase{"MissingFirst", false, nullptr, "File not found", true},
                      FailCase{"EmptyFirst", false, "", "List index out of bounds (0)", false},
                      FailCase{"MissingAfterARun", true, nullptr, "File not found", true},
                      FailCase{"EmptyAfterARun", true, "\x1a", "List index out of bounds (0)",
                               false}),
    [](const auto& row) { return std::string(row.param.name); });

// The program's own seeds: two Starts of the same file give two orders.
TEST_F(Steps, EachStartShufflesWithAFreshSeed) {
  writeLines(numberedLines(20));
  run_ = std::make_unique<drill::DrillRun>(display_, settings_, folder_.string() + "/");
  std::set<std::vector<std::string>> orders;
  for (int i = 0; i < 3; ++i) {
    run_->startOrStop();
    orders.insert(order(run_->lines()));
    run_->startOrStop();
  }
  EXPECT_EQ(orders.size(), 3u);
}

// --- Next and the tick during a run ------------------------------------------

struct NextCase {
  const char* name;
  const char* typed;  // "=" types the shown line
};
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class NextSteps : public Steps, public ::testing::WithParamInterface<NextCase> {};

// Next on the second of four lines, after one wrong answer: the counts of
// the line just answered, the next line, the input emptied and focused. An
// empty press only warns and gives the focus back.
TEST_P(NextSteps, AnswerTheShownLine) {
  const NextCase& c = GetParam();
  writeLines(numberedLines(4));
  run_->startOrStop();
  answer(false);
  const std::string typed = std::string(c.typed) == "=" ? caption(Element::eWord) : c.typed;
  display_.type(typed);
  display_.focus.reset();
  PlainDisplay::Screen want = now();
  want.focus = Element::eInput;
  const drill::RunCounters before = run_->counters();
  drill::RunCounters after = before;
  if (typed.empty()) {
    want.warnings += 1;
  } else {
    after.Attempts += 1;
    after.TypedChars += static_cast<int64_t>(typed.size());
    after.LinePos += 1;
    if (typed != caption(Element::eWord)) after.ErrorCount += 1;
    set(want, Element::eWord, std::string(run_->lines()[2]));
    set(want, Element::eInput, "");
    set(want, Element::lblElapsed, win1251("Осталось: 2"));
    set(want, Element::lblCorrect, win1251("Правильно: ") + std::to_string(2 - after.ErrorCount));
    set(want, Element::lblErrors, win1251("Ошибок: ") + std::to_string(after.ErrorCount));
  }
  run_->next();
  EXPECT_EQ(display_.differences(want), "");
  const drill::RunCounters& k = run_->counters();
  EXPECT_EQ(k.Attempts, after.Attempts);
  EXPECT_EQ(k.TypedChars, after.TypedChars);
  EXPECT_EQ(k.LinePos, after.LinePos);
  EXPECT_EQ(k.ErrorCount, after.ErrorCount);
}

INSTANTIATE_TEST_SUITE_P(Inputs, NextSteps,
                         ::testing::Values(NextCase{"Right", "="}, NextCase{"Wrong", "line"},
                                           NextCase{"Empty", ""}),
                         [](const auto& row) { return std::string(row.param.name); });

// A tick below the limit counts a second and shows it, nothing else.
TEST_F(Steps, TickBelowTheLimitOnlyCounts) {
  writeLines(numberedLines(3));
  settings_.LimitMin = 61;
  run_->startOrStop();
  answer(true);
  display_.type("half");
  for (uint32_t t = 1; t <= 3600; ++t) {
    PlainDisplay::Screen want = now();
    set(want, Element::lblTime, drill::SecondsToClock(t));
    run_->tick();
    ASSERT_EQ(display_.differences(want), "") << t;
  }
  EXPECT_EQ(caption(Element::lblTime), "1:00:00");
  EXPECT_EQ(run_->counters().Elapsed, 3600u);
}

// Errors are counted past 16 bits.
TEST_F(Steps, ErrorsCountPastSixteenBits) {
  const int n = 65536 + 2;
  writeLines(numberedLines(n));
  run_->startOrStop();
  for (int i = 0; i < n; ++i) answer(false);
  EXPECT_EQ(run_->counters().ErrorCount, static_cast<uint32_t>(n));
  EXPECT_EQ(caption(Element::lblErrors), win1251("Ошибок: 65538"));
  EXPECT_EQ(caption(Element::lblCorrect), win1251("Правильно: 0"));
  EXPECT_EQ(caption(Element::lblOcenka), win1251("Оценка: 1"));
}

// --- the error box's text ----------------------------------------------------

// A full stop is added unless the text ends in one or in a byte below it.
TEST(ErrorBoxText, FullStopOnlyWhereNoneEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"File not found", "File not found."},
      {"Disk full.", "Disk full."},
      {"List index out of bounds (0)", "List index out of bounds (0)"},
      {"Stop!", "Stop!"},
      {"a,", "a,"},
      {"a ", "a "},
      {"a-", "a-"},   // '-' is just below '.'
      {"a/", "a/."},  // '/' is just above it
      {"", "."},
      {win1251("Неизвестная ошибка"), win1251("Неизвестная ошибка.")},
  };
  for (const auto& [message, shown] : cases)
    EXPECT_EQ(drill::errorBoxText(message), shown) << message;
}
