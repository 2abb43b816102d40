#include "drill/run.h"

#include <sys/stat.h>

#include <cmath>
#include <new>
#include <stdexcept>

#include "drill/cp1251.h"
#include "drill/linesfile.h"

namespace drill {
namespace {

// The program's own texts, held in Windows-1251 like everything else.
struct Texts {
  std::string start = cp1251::FromUtf8("Пуск");
  std::string stop = cp1251::FromUtf8("Стоп");
  std::string errors = cp1251::FromUtf8("Ошибок: ");
  std::string correct = cp1251::FromUtf8("Правильно: ");
  std::string left = cp1251::FromUtf8("Осталось: ");
  std::string count = cp1251::FromUtf8("Всего строк в базе: ");
  std::string file = cp1251::FromUtf8("Бд строк: ");
  std::string grade = cp1251::FromUtf8("Оценка: ");
  std::string stopped = cp1251::FromUtf8(" << ввод прерван >> ");
  std::string finished = cp1251::FromUtf8(" << ввод закончен >> ");
  std::string timeUp = cp1251::FromUtf8(" << время истекло >> ");
  std::string emptyInput = cp1251::FromUtf8("Чтобы продолжить, нужно ввести текст!");
  std::string attention = cp1251::FromUtf8("Внимание!");
};

const Texts& runTexts() {
  static const Texts texts;
  return texts;
}

std::string TwoDigits(uint32_t v) {
  std::string s = std::to_string(v);
  return v < 10 ? "0" + s : s;
}

// The shown line: a label's caption ends at the first NUL, and so does what
// must be typed to match it. Found without measuring the whole entry first:
// a sparse file is one entry of gigabytes of NULs.
std::string_view ShownLine(const LineList& lines, size_t i) { return lines.UpTo(i, '\0'); }

}  // namespace

uint32_t TimeLimitOf(uint32_t limitMin, uint32_t limitSec) {
  const uint64_t t = uint64_t{limitMin} * 60 + limitSec;
  return t > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(t);
}

std::string SecondsToClock(uint32_t t) {
  const uint32_t hours = t / 3600;
  const uint32_t r = t % 3600;
  std::string clock = TwoDigits(r / 60) + ":" + TwoDigits(r % 60);
  return hours == 0 ? clock : std::to_string(hours) + ":" + clock;
}

int64_t Grade(int64_t p, uint64_t n) {
  // N / 5 first, then P divided by it, both in extended precision: for
  // P > N the two roundings decide (9 / (6 / 5) falls just below 7.5).
  const long double q = static_cast<long double>(p) / (static_cast<long double>(n) / 5.0L);
  const auto g = static_cast<int64_t>(std::nearbyintl(q));  // ties to even
  return g == 0 ? 1 : g;
}

DrillRun::DrillRun(Display& display, const DrillSettings& settings, std::string folder)
    : DrillRun(display, settings, std::vector<std::string>{std::move(folder)}) {}

DrillRun::DrillRun(Display& display, const DrillSettings& settings,
                   std::vector<std::string> folders)
    : display_(display), settings_(settings), folders_(std::move(folders)), seeds_(ClockSeed) {
  if (folders_.empty()) folders_.emplace_back();
}

const std::string& FolderHolding(const std::vector<std::string>& folders,
                                 std::string_view wordsFile) {
  if (folders.size() > 1 && !wordsFile.empty() && wordsFile.find('\0') == std::string_view::npos) {
    const std::string name = cp1251::ToUtf8(wordsFile);
    for (const std::string& folder : folders) {
      struct stat st;
      if (::stat((folder + name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return folder;
    }
  }
  return folders.front();
}

bool DrillRun::Active() const { return display_.Caption(Element::bbStart) != runTexts().start; }

void DrillRun::StartOrStop() {
  if (Active())
    Stop();
  else
    Start();
}

void DrillRun::Start() {
  const Texts& t = runTexts();
  display_.SetVisible(Element::lblOcenka, false);
  lines_.Clear();
  counters_ = RunCounters{};
  mistakes_.Clear();
  counters_.TimeLimit = TimeLimitOf(settings_.LimitMin, settings_.LimitSec);
  Show(Element::lblBdWords, t.file + settings_.WordsFile);
  Show(Element::lblLimit, SecondsToClock(counters_.TimeLimit));
  // The load may run on another thread: it gets its own copy of the name.
  const std::string wordsFile = settings_.WordsFile;
  const std::string& folder = FolderHolding(folders_, wordsFile);
  const uint64_t seed = seeds_();
  const Load load = [&](LoadControl* control) {
    LoadLines(lines_, folder, wordsFile, seed, control);
  };
  if (loader_)
    loader_(load);
  else
    load(nullptr);
  const size_t n = lines_.Count();
  if (n == 0) throw std::runtime_error("List index out of bounds (0)");
  Show(Element::eWord, ShownLine(lines_, counters_.LinePos));
  Show(Element::lblCount, t.count + std::to_string(n));
  display_.SetVisible(Element::sbStats, false);
  Show(Element::lblErrors, t.errors + "0");
  Show(Element::lblCorrect, t.correct + "0");
  Show(Element::lblElapsed, t.left + std::to_string(n));
  Show(Element::lblTime, "00:00");
  Show(Element::eInput, "");
  Show(Element::bbStart, t.stop);
  display_.SetEnabled(Element::bbNext, true);
  display_.SetFocus(Element::eInput);
  display_.SetEnabled(Element::Timer, true);
}

void DrillRun::Stop() {
  EndRun(runTexts().stopped, int64_t{counters_.Attempts} - counters_.ErrorCount);
}

// Every end leaves the same display: the errors, the input emptied, the
// run idle with its clock off, the banner, the grade and the statistics.
void DrillRun::EndRun(std::string_view banner, int64_t answeredRight) {
  const Texts& t = runTexts();
  display_.SetEnabled(Element::Timer, false);
  Show(Element::lblErrors, t.errors + std::to_string(counters_.ErrorCount));
  Show(Element::eInput, "");
  display_.SetEnabled(Element::bbNext, false);
  Show(Element::bbStart, t.start);
  Show(Element::eWord, banner);
  display_.SetVisible(Element::sbStats, true);
  display_.SetVisible(Element::lblOcenka, true);
  Show(Element::lblOcenka, t.grade + std::to_string(Grade(answeredRight, lines_.Count())));
}

void DrillRun::Next() {
  const Texts& t = runTexts();
  const std::string input = display_.Caption(Element::eInput);
  if (input.empty()) {
    // An empty press answers nothing and counts nothing.
    display_.ShowWarning(t.emptyInput, t.attention);
    display_.SetFocus(Element::eInput);
    return;
  }
  counters_.Attempts += 1;
  counters_.TypedChars += static_cast<int64_t>(input.size());
  if (input != display_.Caption(Element::eWord)) {
    counters_.ErrorCount += 1;
    try {
      mistakes_.Add(counters_.LinePos, input);
    } catch (const std::bad_alloc&) {
      // The review goes without this answer; the run and its counts go on.
    }
  }

  const auto n = static_cast<int64_t>(lines_.Count());
  const int64_t pos = counters_.LinePos;
  Show(Element::lblElapsed, t.left + std::to_string(n - pos - 1));
  Show(Element::lblCorrect, t.correct + std::to_string(pos - counters_.ErrorCount + 1));
  if (pos < n - 1) {
    counters_.LinePos += 1;
    Show(Element::eWord, ShownLine(lines_, counters_.LinePos));
    Show(Element::lblErrors, t.errors + std::to_string(counters_.ErrorCount));
    Show(Element::eInput, "");
  } else {
    // The last line: the grade counts the whole list less the errors.
    EndRun(t.finished, n - counters_.ErrorCount);
  }
  display_.SetFocus(Element::eInput);
}

void DrillRun::Tick() {
  const Texts& t = runTexts();
  counters_.Elapsed += 1;
  Show(Element::lblTime, SecondsToClock(counters_.Elapsed));
  if (counters_.Elapsed < counters_.TimeLimit) return;
  EndRun(t.timeUp, int64_t{counters_.Attempts} - counters_.ErrorCount);
}

std::string DrillRun::Statistics(char decimalSeparator) {
  if (counters_.Elapsed == 0) counters_.Elapsed = 1;
  return StatsText(lines_.Chars(), counters_.TypedChars, counters_.Elapsed, decimalSeparator);
}

}  // namespace drill
