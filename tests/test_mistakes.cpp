// The log of a run's wrong answers, as the run writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drill/mistakes.h"
#include "support/drillfixture.h"

using drill::LineList;
using drill::MistakeLog;

TEST(MistakeLog, KeepsEachWrongAnswerWithItsLine) {
  LineList lines;
  lines.Add("first");
  lines.Add(std::string("sec\0ond", 7));  // shown, and compared, up to the NUL
  lines.Add("third");
  MistakeLog log;
  EXPECT_TRUE(log.empty());
  log.Add(0, "frist");
  log.Add(1, "");  // an empty answer is no mistake
  log.Add(1, std::string("se\0c", 4));
  log.Add(0, "firs");
  ASSERT_EQ(log.Count(), 3u);
  EXPECT_EQ(log.line(0), 0u);
  EXPECT_EQ(log.typed(0), "frist");
  EXPECT_EQ(log.shown(lines, 0), "first");
  EXPECT_EQ(log.line(1), 1u);
  EXPECT_EQ(log.typed(1), std::string_view("se\0c", 4));
  EXPECT_EQ(log.shown(lines, 1), "sec");
  EXPECT_EQ(log.typed(2), "firs");
  EXPECT_EQ(log.shown(lines, 2), "first");
  // The list released at close: nothing to show, no fault.
  EXPECT_EQ(log.shown(LineList(), 2), "");

  log.Clear();
  EXPECT_TRUE(log.empty());
  log.Add(2, "thrid");
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.typed(0), "thrid");
  EXPECT_EQ(log.shown(lines, 0), "third");
}

// 10^5 wrong answers of long lines: the log holds each typed text once and
// a few bytes an answer, and Clear gives the memory back.
TEST(MistakeLog, ARunOfManyLongAnswersKeepsOnlyTheTypedTexts) {
  constexpr size_t kAnswers = 100'000;
  constexpr size_t kLength = 300;
  MistakeLog log;
  std::string typed(kLength, 'x');
  for (size_t i = 0; i < kAnswers; ++i) {
    typed[i % kLength] = static_cast<char>('a' + i % 26);
    log.Add(static_cast<uint32_t>(i), typed);
  }
  ASSERT_EQ(log.Count(), kAnswers);
  EXPECT_EQ(log.line(kAnswers - 1), kAnswers - 1);
  EXPECT_EQ(log.typed(kAnswers - 1), typed);
  EXPECT_EQ(log.typed(0), "a" + std::string(kLength - 1, 'x'));
  const size_t kept = kAnswers * kLength;
  // Pages are taken whole, 2 MiB ones for a big block.
  EXPECT_LE(log.memoryUsed(), kept + kAnswers * 16 + (size_t{8} << 20));
  EXPECT_GE(log.memoryUsed(), kept);

  log.Clear();
  EXPECT_LE(log.memoryUsed(), sizeof(MistakeLog));
  log.Add(7, "again");
  EXPECT_EQ(log.typed(0), "again");
}

// Fed as the run feeds it: at each Next that counts an error, the line's
// index and the input. Each answer then shows the very line it was compared
// with, after the run has ended too.
class MistakeLogOfARun : public testing_support::DrillFixture {};

TEST_F(MistakeLogOfARun, EachAnswerShowsTheLineItWasComparedWith) {
  using drill::Element;
  const char file[] = "one\ntw\0o\nthree\nfour\n";
  writeLines(std::string(file, sizeof file - 1));
  MistakeLog log;
  std::vector<std::string> compared;
  run_->start();
  log.Clear();
  while (run_->active()) {
    const std::string shown = caption(Element::eWord);
    const uint32_t pos = run_->counters().LinePos;
    const uint32_t errors = run_->counters().ErrorCount;
    const std::string typed = shown + "!";
    display_.type(typed);
    run_->next();
    if (run_->counters().ErrorCount > errors) {
      log.Add(pos, typed);
      compared.push_back(shown);
    }
  }
  ASSERT_EQ(log.Count(), 4u);
  // The line with a NUL was shown and compared up to it.
  EXPECT_EQ(std::count(compared.begin(), compared.end(), "tw"), 1);
  for (size_t i = 0; i < log.Count(); ++i) {
    EXPECT_EQ(log.shown(run_->lines(), i), compared[i]);
    EXPECT_EQ(log.typed(i), compared[i] + "!");
  }
  EXPECT_EQ(run_->counters().ErrorCount, log.Count());
}

// What a re-drill runs over: each text shown for a wrong answer once, in
// the order first answered wrong, up to its NUL as it was shown.
TEST(WrongLines, EachShownLineOnceInTheOrderFirstAnsweredWrong) {
  LineList lines;
  for (const char* line : {"cat", "dog", "cat", "owl"}) lines.Add(line);
  lines.Add(std::string("dog\0tail", 8));
  MistakeLog log;
  EXPECT_EQ(drill::wrongLines(log, lines).Count(), 0u);
  for (uint32_t line : {3u, 0u, 2u, 4u, 1u, 3u}) log.Add(line, "x");
  const LineList wrong = drill::wrongLines(log, lines);
  std::vector<std::string> got;
  for (size_t i = 0; i < wrong.Count(); ++i) got.emplace_back(wrong[i]);
  EXPECT_EQ(got, (std::vector<std::string>{"owl", "cat", "dog"}));
  EXPECT_EQ(wrong.chars(), 9u);
}
