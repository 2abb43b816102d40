// The drill run: Start, Stop, Next and the clock on the display, and the
// figures they keep.
#include "drill/run.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

#include "drill/cp1251.h"
#include "drill/diskpath.h"
#include "drill/linesfile.h"

namespace drill {
namespace {

// The program's own texts, held in Windows-1251 like everything else.
struct Texts {
  std::string start = cp1251::fromUtf8("Пуск");
  std::string stop = cp1251::fromUtf8("Стоп");
  std::string errors = cp1251::fromUtf8("Ошибок: ");
  std::string correct = cp1251::fromUtf8("Правильно: ");
  std::string left = cp1251::fromUtf8("Осталось: ");
  std::string count = cp1251::fromUtf8("Всего строк в базе: ");
  std::string file = cp1251::fromUtf8("Бд строк: ");
  std::string grade = cp1251::fromUtf8("Оценка: ");
  // The banners' words; eWord shows them as « << ввод прерван >> ».
  std::string stopped = cp1251::fromUtf8("ввод прерван");
  std::string finished = cp1251::fromUtf8("ввод закончен");
  std::string timeUp = cp1251::fromUtf8("время истекло");
  std::string emptyInput = cp1251::fromUtf8("Чтобы продолжить, нужно ввести текст!");
  std::string attention = cp1251::fromUtf8("Внимание!");
  // What lblBdWords names during a re-drill, in place of the file.
  std::string redrilled = cp1251::fromUtf8("строки с ошибками");
};

const Texts& runTexts() {
  static const Texts texts;
  return texts;
}

std::string twoDigits(uint32_t v) {
  std::string s = std::to_string(v);
  return v < 10 ? "0" + s : s;
}

// The shown line: a label's caption ends at the first NUL, and so does what
// must be typed to match it. Found without measuring the whole entry first:
// a sparse file is one entry of gigabytes of NULs.
std::string_view shownLine(const LineList& lines, size_t i) { return lines.upTo(i, '\0'); }

}  // namespace

uint32_t timeLimitOf(uint32_t limitMin, uint32_t limitSec) {
  const uint64_t t = uint64_t{limitMin} * 60 + limitSec;
  return t > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(t);
}

std::string SecondsToClock(uint32_t t) {
  const uint32_t hours = t / 3600;
  const uint32_t r = t % 3600;
  std::string clock = twoDigits(r / 60) + ":" + twoDigits(r % 60);
  return hours == 0 ? clock : std::to_string(hours) + ":" + clock;
}

int64_t grade(int64_t p, uint64_t n) {
  // N / 5 first, then P divided by it, both in extended precision: for
  // P > N the two roundings decide (9 / (6 / 5) falls just below 7.5).
  const long double q = static_cast<long double>(p) / (static_cast<long double>(n) / 5.0L);
  const auto g = static_cast<int64_t>(std::nearbyintl(q));  // ties to even
  return g == 0 ? 1 : g;
}

std::string errorsCaption(uint32_t errors) { return runTexts().errors + std::to_string(errors); }

std::string gradeCaption(int64_t grade) { return runTexts().grade + std::to_string(grade); }

DrillRun::DrillRun(Display& display, const DrillSettings& settings, std::string folder)
    : DrillRun(display, settings, std::vector<std::string>{std::move(folder)}) {}

DrillRun::DrillRun(Display& display, const DrillSettings& settings,
                   std::vector<std::string> folders)
    : display_(display), settings_(settings), folders_(std::move(folders)), seeds_(clockSeed) {
  if (folders_.empty()) folders_.emplace_back();
}

bool DrillRun::active() const { return display_.caption(Element::bbStart) != runTexts().start; }

void DrillRun::startOrStop() {
  if (active())
    stop();
  else
    start();
}

void DrillRun::start() {
  resetForStart(settings_.WordsFile);
  // The load may run on another thread: it gets its own copy of the name.
  const std::string wordsFile = settings_.WordsFile;
  const std::string& folder = folderHolding(folders_, wordsFile);
  const uint64_t seed = seeds_();
  const Load load = [&](LoadControl* control) {
    loadLines(lines_, folder, wordsFile, seed, control);
  };
  if (loader_)
    loader_(load);
  else
    load(nullptr);
  showStart();
}

void DrillRun::start(LineList lines, std::string_view source) {
  // Refused before the run it would replace is touched.
  if (lines.Count() == 0) throw std::invalid_argument("no lines to start over");
  resetForStart(source);
  lines_ = std::move(lines);
  shuffleLines(lines_, seeds_());
  showStart();
}

void DrillRun::redrill() {
  if (!canRedrill()) return;
  // Made before the start forgets the answers and the lines they point into.
  LineList wrong = wrongLines(mistakes_, lines_);
  start(std::move(wrong), runTexts().redrilled);
}

void DrillRun::resetForStart(std::string_view source) {
  const Texts& t = runTexts();
  news_ = StepNews{};
  display_.setVisible(Element::lblOcenka, false);
  lines_.Clear();
  counters_ = RunCounters{};
  mistakes_.Clear();
  tallies_ = MistakeTallies{};
  counters_.TimeLimit = timeLimitOf(settings_.LimitMin, settings_.LimitSec);
  show(Element::lblBdWords, t.file + std::string(source));
  show(Element::lblLimit, SecondsToClock(counters_.TimeLimit));
}

void DrillRun::showStart() {
  const Texts& t = runTexts();
  const size_t n = lines_.Count();
  if (n == 0) throw std::runtime_error("List index out of bounds (0)");
  news_.nextLine = shownLine(lines_, counters_.LinePos);
  show(Element::eWord, *news_.nextLine);
  show(Element::lblCount, t.count + std::to_string(n));
  display_.setVisible(Element::sbStats, false);
  show(Element::lblErrors, errorsCaption(0));
  show(Element::lblCorrect, t.correct + "0");
  show(Element::lblElapsed, t.left + std::to_string(n));
  show(Element::lblTime, "00:00");
  show(Element::eInput, "");
  show(Element::bbStart, t.stop);
  display_.setEnabled(Element::bbNext, true);
  display_.setFocus(Element::eInput);
  display_.setEnabled(Element::Timer, true);
}

void DrillRun::stop() {
  news_ = StepNews{};
  endRun(runTexts().stopped, int64_t{counters_.Attempts} - counters_.ErrorCount);
}

// Every end leaves the same display: the errors, the input emptied, the
// run idle with its clock off, the banner, the grade and the statistics.
void DrillRun::endRun(std::string_view banner, int64_t answeredRight) {
  const Texts& t = runTexts();
  news_.ended = true;
  news_.banner = banner;
  news_.grade = grade(answeredRight, lines_.Count());
  display_.setEnabled(Element::Timer, false);
  show(Element::lblErrors, errorsCaption(counters_.ErrorCount));
  show(Element::eInput, "");
  display_.setEnabled(Element::bbNext, false);
  show(Element::bbStart, t.start);
  show(Element::eWord, " << " + std::string(banner) + " >> ");
  display_.setVisible(Element::sbStats, true);
  display_.setVisible(Element::lblOcenka, true);
  show(Element::lblOcenka, gradeCaption(news_.grade));
}

void DrillRun::next() {
  const Texts& t = runTexts();
  const std::string input = display_.caption(Element::eInput);
  if (input.empty()) {
    // An empty press answers nothing and counts nothing. A tick while the
    // warning is open may end the run: that tick told its own news.
    display_.showWarning(t.emptyInput, t.attention);
    news_ = StepNews{};
    display_.setFocus(Element::eInput);
    return;
  }
  news_ = StepNews{};
  news_.answered = true;
  counters_.Attempts += 1;
  counters_.TypedChars += static_cast<int64_t>(input.size());
  counters_.lastAnswerAt = counters_.Elapsed;
  news_.right = input == display_.caption(Element::eWord);
  if (!news_.right) {
    counters_.ErrorCount += 1;
    try {
      mistakes_.Add(counters_.LinePos, shownLine(lines_, counters_.LinePos), input);
      tallyLastMistake();
    } catch (const std::bad_alloc&) {
      // The review goes without this answer; the run and its counts go on.
    }
  }

  const auto n = static_cast<int64_t>(lines_.Count());
  const int64_t pos = counters_.LinePos;
  show(Element::lblElapsed, t.left + std::to_string(n - pos - 1));
  show(Element::lblCorrect, t.correct + std::to_string(pos - counters_.ErrorCount + 1));
  news_.errors = counters_.ErrorCount;
  if (pos < n - 1) {
    counters_.LinePos += 1;
    news_.nextLine = shownLine(lines_, counters_.LinePos);
    show(Element::eWord, *news_.nextLine);
    show(Element::lblErrors, errorsCaption(counters_.ErrorCount));
    show(Element::eInput, "");
  } else {
    // The last line: the grade counts the whole list less the errors.
    endRun(t.finished, n - counters_.ErrorCount);
  }
  display_.setFocus(Element::eInput);
}

void DrillRun::tallyLastMistake() {
  const size_t i = mistakes_.Count() - 1;
  // Its difference is for the review to work out, and the tallies with it.
  if (!mistakes_.kept(i)) tallies_.whole = false;
  if (!tallies_.whole) return;
  try {
    LineDiff scratch;
    const std::string_view shown = mistakes_.shown(lines_, i), typed = mistakes_.typed(i);
    const DiffView diff = mistakes_.diff(lines_, i, scratch);
    tallies_.missed.addMisses(shown, typed, diff);
    tallies_.confusions.add(shown, typed, diff);
  } catch (const std::bad_alloc&) {
    tallies_.whole = false;  // counted in part: the review counts them afresh
  }
}

void DrillRun::tick() {
  const Texts& t = runTexts();
  news_ = StepNews{};
  counters_.Elapsed += 1;
  show(Element::lblTime, SecondsToClock(counters_.Elapsed));
  if (counters_.Elapsed < counters_.TimeLimit) return;
  endRun(t.timeUp, int64_t{counters_.Attempts} - counters_.ErrorCount);
}

std::string DrillRun::statistics(char decimalSeparator) {
  if (counters_.Elapsed == 0) counters_.Elapsed = 1;
  return statsText(lines_.chars(), counters_.TypedChars, counters_.Elapsed, decimalSeparator);
}

}  // namespace drill
