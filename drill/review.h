// The mistakes review's texts: what differs in each wrong answer, the
// characters most often missed, and the run's figures. All Windows-1251.
//
// A window shows a wrong answer i of a MistakeLog as
//   shown  = log.shown(lines, i), typed = log.typed(i),
//   diff   = diffLine(shown, typed)   (the marks: diff.changes' ranges),
//   review = describeAnswer(shown, typed, diff)   (the words),
// and below the rows tallyMissed(log, lines).line(), speedText and
// rightLinesText, or noMistakesText when the log is empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "drill/linediff.h"
#include "drill/lines.h"
#include "drill/mistakes.h"

namespace drill {

// What one wrong answer's differences are, in words: «вместо «е» набрано
// «ё»», «пропущен знак «,»», «лишний пробел», «латинская «c» вместо русской
// «с»», «строчная «а» вместо заглавной «А»», «пропущено «кот »».
struct AnswerReview {
  // items[i] tells diff.changes[i], for the first changes up to the cap.
  std::vector<std::string> items;
  // Past the cap: «и ещё 12 отличий»; else empty.
  std::string more;
  // When the difference is coarse, that the marks are rough there; else
  // empty.
  std::string note;

  // All of it in one text, parts separated by "; ": the row's text for a
  // screen reader.
  std::string text() const;
};

// How many changes of one answer are told in words.
constexpr size_t kToldChanges = 20;

AnswerReview describeAnswer(std::string_view shown, std::string_view typed, const LineDiff& diff,
                            size_t cap = kToldChanges);

// The words for one change of `shown` against `typed`.
std::string describeChange(std::string_view shown, std::string_view typed, const Change& change);

// How many characters of the shown lines were not typed right (missed, or
// replaced by something else), character by character.
class MissedChars {
 public:
  struct Entry {
    char ch;
    uint64_t count;
    bool operator==(const Entry&) const = default;
  };

  // Counts the shown characters of `diff`'s missed and replaced stretches.
  void addMisses(std::string_view shown, const LineDiff& diff);

  uint64_t countOf(char ch) const { return counts_[static_cast<unsigned char>(ch)]; }
  // The `top` characters most often missed, most first; equal counts in the
  // order the characters were first missed.
  std::vector<Entry> mostMissed(size_t top = 5) const;
  // «ё — 3, щ — 2, пробел — 1» of mostMissed(top); empty when nothing was missed.
  std::string text(size_t top = 5) const;
  // «Чаще всего ошибки в символах: » + text(top); empty when nothing was
  // missed.
  std::string line(size_t top = 5) const;

 private:
  std::array<uint64_t, 256> counts_{};
  std::array<uint64_t, 256> first_{};  // the order of first misses
  uint64_t misses_ = 0;
};

// The tally of every answer in `log`.
MissedChars tallyMissed(const MistakeLog& log, const LineList& lines);

// Characters a minute: the run's TypedChars (every answer's length, wrong
// ones included, empty presses none) over Elapsed seconds, rounded to the
// nearest; a run that ended before its first tick counts as one second, as
// in the statistics.
uint64_t charsPerMinute(int64_t typedChars, uint32_t elapsed);
// «Скорость: 180 знаков в минуту».
std::string speedText(int64_t typedChars, uint32_t elapsed);

// The share of answered lines typed right, in whole percent: rounded to
// the nearest, but 100 only when every one was right and 0 only when none
// was. `answered` is the run's Attempts, `wrong` its ErrorCount.
int rightPercent(int64_t answered, int64_t wrong);
// «Верно набрано строк: 3 из 4 (75 %)», or «Верно набрано строк: 0 из 0»
// before any answer.
std::string rightLinesText(int64_t answered, int64_t wrong);

// The review's one line when no answer was wrong: «Ошибок нет: все строки
// набраны верно.», or before any answer «Ошибок нет: ещё ни одной строки не
// набрано.».
std::string noMistakesText(int64_t answered);

}  // namespace drill
