// The mistakes review's texts: what differs in each wrong answer, the
// characters most often missed and most often confused, and the run's
// figures. All Windows-1251.
//
// A window shows a wrong answer i of a MistakeLog as
//   shown  = log.shown(lines, i), typed = log.typed(i),
//   diff   = log.diff(lines, i, scratch), diffLine(shown, typed) worked
//            out when the answer was recorded (the marks: its changes' ranges),
//   review = describeAnswer(shown, typed, diff)   (the words),
// and below the rows, from MissedChars and Confusions fed every answer,
// their line(), speedText and rightLinesText; or, when the log is empty,
// noMistakesText, and while some line was answered the two figures too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drill/keylayout.h"
#include "drill/linediff.h"
#include "drill/lines.h"
#include "drill/mistakes.h"

namespace drill {

// What one wrong answer's differences are, in words: «вместо «е» набрано
// «ё»», «пропущена запятая», «лишний пробел», «латинская «c» вместо русской
// «с»», «строчная «а» вместо заглавной «А»», «пропущено «кот »»,
// «переставлены буквы: «те» вместо «ет»», «вместо «будет» набрано «собака»»,
// «вся строка набрана в латинской раскладке».
//
// Each item tells, in order, one change of the difference, or several told
// as one:
// - two neighbours exchanged (a missed character, one kept, the missed one
//   added after it, or the same the other way round): «переставлены»;
// - a word typed for another: a stretch between two kept characters that
//   are no letters (or the line's ends), holding no blank on either side,
//   each side at most kWordChars long, whose letters kept number fewer than
//   half of each side's: both words whole, «вместо «будет» набрано
//   «собака»», rather than fragments of them;
// - a line typed wholly in the other layout (lineLayout): one item for the
//   whole line.
struct AnswerReview {
  // The first items, up to the cap.
  std::vector<std::string> items;
  // Past the cap: «и ещё 12 отличий», counting the items not told; else
  // empty.
  std::string more;
  // When the difference is coarse, that the marks are rough there; else
  // empty.
  std::string note;

  // All of it in one text, parts separated by "; ": the row's text for a
  // screen reader.
  std::string text() const;
};

// How many items of one answer are told in words.
constexpr size_t kToldChanges = 20;
// The longest word told whole.
constexpr size_t kWordChars = 32;

AnswerReview describeAnswer(std::string_view shown, std::string_view typed, DiffView diff,
                            size_t cap = kToldChanges);

// The words for one change of `shown` against `typed`, told alone.
std::string describeChange(std::string_view shown, std::string_view typed, const Change& change);

// Whether `typed` is the whole of `shown` typed in the other layout: as long,
// every letter of `shown` typed as the other layout's character on its key
// (so a line with a letter the other layout has no key for never is), at
// least one letter, and every other character typed as shown or as the other
// layout's on its key (a Russian «,» as '?', «.» as '/', «"» as '@', «;» as
// '$', «:» as '^', «?» as '&', «№» as '#', «/» as '|', and back). None
// otherwise.
WrongLayout lineLayout(std::string_view shown, std::string_view typed);

// How the review names a character that is hard to see, or to read, when
// quoted (blanks, quotes, dashes, stops and the like): «пробел», «точка»,
// «открывающая кавычка»; empty for one it quotes («а», «7», «!»).
std::string characterName(char c);

// How many characters of the shown lines were not typed right (missed, or
// replaced by something else), character by character. A line typed wholly
// in the other layout counts none.
class MissedChars {
 public:
  struct Entry {
    char ch;
    uint64_t count;
    bool operator==(const Entry&) const = default;
  };

  // Counts the shown characters of `diff`'s missed and replaced stretches,
  // unless `typed` is `shown` in the other layout.
  void addMisses(std::string_view shown, std::string_view typed, DiffView diff);

  uint64_t countOf(char ch) const { return counts_[static_cast<unsigned char>(ch)]; }
  // The `top` characters most often missed, most first; equal counts in the
  // order the characters were first missed.
  std::vector<Entry> mostMissed(size_t top = 5) const;
  // «ё — 3, щ — 2, пробел — 1, точка — 1» of mostMissed(top), the
  // characters of characterName by their names; empty when nothing was
  // missed.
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

// Which character was typed for which, over the run: each change that the
// review tells as one character typed for another («вместо «ё» набрано
// «е»», «латинская «c» вместо русской «с»»), counted by the pair. Not a
// swap, not a word told whole, nothing of a line typed wholly in the other
// layout.
class Confusions {
 public:
  struct Entry {
    char shown;
    char typed;
    uint64_t count;
    bool operator==(const Entry&) const = default;
  };

  void add(std::string_view shown, std::string_view typed, DiffView diff);

  uint64_t countOf(char shown, char typed) const;
  // The `top` pairs most often confused, most first; equal counts in the
  // order the pairs were first met.
  std::vector<Entry> mostConfused(size_t top = 5) const;
  // The pairs of mostConfused(top), the typed character first: "«е» вместо
  // «ё» — 3, латинская «c» вместо «с» — 2, точка вместо запятой — 1"; empty
  // when nothing was confused.
  std::string text(size_t top = 5) const;
  // «Чаще всего путали: » + text(top); empty when nothing was confused.
  std::string line(size_t top = 5) const;

 private:
  struct Count {
    uint64_t count;
    uint64_t first;  // the order of first meeting
  };
  std::unordered_map<uint16_t, Count> counts_;  // by shown * 256 + typed
};

// The confusions of every answer in `log`.
Confusions tallyConfusions(const MistakeLog& log, const LineList& lines);

// Characters a minute: the run's TypedChars (every answer's length, wrong
// ones included, empty presses none) over `elapsed` seconds, rounded to the
// nearest. The review gives the run's lastAnswerAt, the seconds from Start
// to the last answer, so that neither the time after it nor the time the
// review is open counts; zero seconds count as one, as in the statistics.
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

// The review's first line when no answer was wrong. After a run, «Ошибок
// нет: все строки набраны верно.»; while it goes on, «Ошибок пока нет: все
// набранные строки верны.». Before any answer, «Ошибок нет: ещё ни одной
// строки не набрано.» (or «Ошибок пока нет: …» during a run).
std::string noMistakesText(int64_t answered, bool running);

}  // namespace drill
