// The drill run: its counters and the Start, Stop, Next and clock operations.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drill/display.h"
#include "drill/drillsettings.h"
#include "drill/lines.h"
#include "drill/linesfile.h"
#include "drill/mistakes.h"
#include "drill/reports.h"
#include "drill/review.h"

namespace drill {

// The run's counters. They keep their values after a run ends, for the
// statistics, until the next Start resets them.
struct RunCounters {
  uint32_t LinePos = 0;     // index in Lines of the line being shown
  uint32_t ErrorCount = 0;  // submissions that differed from the shown line
  uint32_t Elapsed = 0;     // whole seconds since Start
  uint32_t TimeLimit = 0;   // the limit in seconds, fixed at Start
  int32_t Attempts = 0;     // answered submissions
  int64_t TypedChars = 0;   // length of every submitted input, wrong ones included
  // Elapsed at the last answered submission: the speed counts to it.
  uint32_t lastAnswerAt = 0;
};

// The tallies of the review (the characters missed and confused) over the
// run's wrong answers, counted as each is recorded. Not `whole` when an
// answer's difference was left for the review (MistakeLog::kept), memory
// ran out while one was counted, or the lines were released: the review
// then counts them over the mistakes log.
struct MistakeTallies {
  MissedChars missed;
  Confusions confusions;
  bool whole = true;
};

// The limit in seconds: LimitMin * 60 + LimitSec, saturating at 2^32 - 1 so
// that a huge limit never wraps round to a short one.
uint32_t timeLimitOf(uint32_t limitMin, uint32_t limitSec);

// Seconds as clock text: MM:SS below an hour, H:MM:SS from an hour on.
std::string SecondsToClock(uint32_t t);

// The grade of `p` right answers out of `n` lines: p / (n / 5) in extended
// precision, rounded to nearest with ties to even, 0 raised to 1.
int64_t grade(int64_t p, uint64_t n);

// The text of the error counter, «Ошибок: 3», and of the grade, «Оценка: 4».
std::string errorsCaption(uint32_t errors);
std::string gradeCaption(int64_t grade);

// What a step of the run (Start, an answer, Stop, a tick) changed that the
// user needs to hear, for a screen reader to be told once the step is done.
// A step that changed none of it (a tick short of the limit, an empty
// answer, a Start that failed) has all of it empty.
struct StepNews {
  // Next took an answer: whether it was the line shown, and the wrong
  // answers counted with it.
  bool answered = false;
  bool right = false;
  uint32_t errors = 0;
  // The line to type next, after Start and after an answer that was not the
  // last; a view into the run's lines, good until the next Start.
  std::optional<std::string_view> nextLine;
  // The step ended the run: how, in the banner's words without its «<<» and
  // «>>» («ввод закончен»), and the grade.
  bool ended = false;
  std::string_view banner;
  int64_t grade = 0;
};

class DrillRun {
 public:
  // `folder` is where the lines file is looked for: the program's folder.
  DrillRun(Display& display, const DrillSettings& settings, std::string folder);
  // The lines file is looked for in each of `folders` (each ending in '/') in
  // turn and read from the first that holds it; when none does, from the
  // first, so that the error names that folder.
  DrillRun(Display& display, const DrillSettings& settings, std::vector<std::string> folders);

  // The Start/Stop button: Start while its caption reads "Пуск", else Stop.
  void startOrStop();
  // Throws IoError when the lines file cannot be read, std::runtime_error
  // when it holds no line and LoadCancelled when its load was stopped; the
  // display then shows what the failure left.
  void start();
  // Start over `lines` in place of the lines file's, which is not read:
  // they are shuffled as a load shuffles the file's, and lblBdWords names
  // `source` (Windows-1251). Everything else is as after start(), the wrong
  // answers forgotten too. Throws std::invalid_argument, changing nothing,
  // when `lines` is empty.
  void start(LineList lines, std::string_view source);
  // The re-drill: a run over the lines shown for the wrong answers so far,
  // each once (wrongLines), started as start(lines, source) starts one;
  // the next start() reads the lines file as always. Nothing happens when
  // no answer was wrong.
  void redrill();
  bool canRedrill() const { return !mistakes_.empty(); }
  void stop();
  void next();
  void tick();

  // The statistics report; counts an unticked run as one second.
  std::string statistics(char decimalSeparator);
  std::string lineListReport() const { return lineListText(lines_); }

  bool active() const;
  const LineList& lines() const { return lines_; }
  void releaseLines() {
    news_ = StepNews{};
    lines_ = LineList();
    tallies_.whole = false;  // the answers' lines now show as none
  }
  const RunCounters& counters() const { return counters_; }
  // What the last step changed; the display is told of the end of a run
  // after the news is made.
  const StepNews& news() const { return news_; }
  // The run's wrong answers, for the mistakes review; emptied at Start.
  const MistakeLog& mistakes() const { return mistakes_; }
  const MistakeTallies& tallies() const { return tallies_; }

  // Tests fix the shuffle; the program seeds it from the clock at every load.
  void setSeedSource(std::function<uint64_t()> seeds) { seeds_ = std::move(seeds); }

  // Runs Start's load, given a control to report to, and returns when it has
  // ended, passing its exception on. The window runs it on a thread of its
  // own and keeps answering meanwhile; without a loader it runs here.
  using Load = std::function<void(LoadControl*)>;
  using Loader = std::function<void(const Load&)>;
  void setLoader(Loader loader) { loader_ = std::move(loader); }

 private:
  void show(Element e, std::string_view text) { display_.setCaption(e, text); }
  // Start's steps before and after its lines are there.
  void resetForStart(std::string_view source);
  void showStart();
  void endRun(std::string_view banner, int64_t answeredRight);
  // Counts the log's last answer into the tallies.
  void tallyLastMistake();

  Display& display_;
  const DrillSettings& settings_;
  std::vector<std::string> folders_;
  LineList lines_;
  RunCounters counters_;
  StepNews news_;
  MistakeLog mistakes_;
  MistakeTallies tallies_;
  std::function<uint64_t()> seeds_;
  Loader loader_;
};

}  // namespace drill
