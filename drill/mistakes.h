// The wrong answers of a run, for the mistakes review.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "drill/linediff.h"
#include "drill/lines.h"

namespace drill {

// Every wrong answer of the run, in the order given, in memory only. An
// answer keeps the index in Lines of the line shown, not the line: the list
// stays as loaded until the next Start, which empties this log as well. The
// typed texts are kept once each, one after another in one block of pages
// that grows by moving pages, never by copying them; so are the changes of
// the answers' differences, worked out once, when the run records the
// answer, for the review's rows, words, tallies and file alike. An answer
// costs its typed length, 24 bytes and 32 bytes a change.
//
// A difference that takes more than kRecordWork steps to work out (lines
// of megabytes, or kilobytes of unrelated text) is not worked out at the
// Next, which would then keep the window from answering: the review works
// it out when it is asked for, as any difference used to be.
class MistakeLog {
 public:
  // At Start, with the counters: forgets every answer and gives back the
  // memory they took (the address space stays for the next run).
  void Clear();

  // At a Next that counted an error: the index of the line shown (LinePos),
  // the line as shown and compared (its entry up to the first NUL) and the
  // text typed; the difference of the two is worked out here. An empty text
  // is no answer and is not kept. Throws std::bad_alloc when memory runs
  // out, leaving the log as it was.
  void Add(uint32_t line, std::string_view shown, std::string_view typed);
  static constexpr uint64_t kRecordWork = 1'000'000;
  // The same without the line shown: its end and the difference are looked
  // for each time they are asked for.
  void Add(uint32_t line, std::string_view typed);
  // Whether answer i's difference was worked out when it was recorded.
  bool kept(size_t i) const { return entries()[i].changes >> kQualityShift != kNotKept; }

  size_t Count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The index in Lines of the line shown for answer i (i < Count()).
  uint32_t line(size_t i) const { return entries()[i].line; }
  // The text typed for answer i, valid until the next Clear or Add.
  std::string_view typed(size_t i) const {
    const Entry* e = entries();
    const uint64_t end = i + 1 < count_ ? e[i + 1].start : uint64_t{size_};
    return {text_.data() + e[i].start, static_cast<size_t>(end - e[i].start)};
  }
  // The line shown for answer i: its entry of `lines` up to the first NUL,
  // as the current-line label shows it and Next compares it. Empty when
  // `lines` no longer holds it (released at close). `lines` is the list the
  // answers were given on.
  std::string_view shown(const LineList& lines, size_t i) const;
  // The difference of shown(lines, i) and typed(i): the one worked out when
  // the answer was recorded, or else one worked out now into `scratch`.
  // Valid until the next Clear or Add, or the next call with `scratch`.
  DiffView diff(const LineList& lines, size_t i, LineDiff& scratch) const;

  // Bytes that may be resident.
  size_t memoryUsed() const {
    return sizeof(*this) + text_.held() + entries_.held() + changes_.held();
  }

 private:
  struct Entry {
    uint64_t start;  // of the typed text in text_
    // Of the answer's first change in changes_, and in the top two bits
    // the difference's quality, or kNotKept.
    uint64_t changes;
    uint32_t line;
    uint32_t shownLength;  // kUnknown when the line shown was not given
  };
  static constexpr uint32_t kUnknown = UINT32_MAX;  // an entry is shorter
  static constexpr int kQualityShift = 62;
  static constexpr uint64_t kFirstChange = (uint64_t{1} << kQualityShift) - 1;
  static constexpr uint64_t kNotKept = 3;  // past every DiffQuality

  const Entry* entries() const { return reinterpret_cast<const Entry*>(entries_.data()); }
  const Change* changes() const { return reinterpret_cast<const Change*>(changes_.data()); }
  void add(uint32_t line, uint32_t shownLength, std::string_view typed, const LineDiff* diff);

  PageBlock text_;     // the typed texts, one after another
  PageBlock entries_;  // Entry per answer
  PageBlock changes_;  // Change per change of the answers' differences
  size_t size_ = 0;    // bytes of text_ in use
  size_t count_ = 0;
  size_t changeCount_ = 0;  // Changes of changes_ in use
};

// The lines shown for the answers of `log` (each as shown(lines, i)), each
// text once, in the order they were first answered wrong: what a re-drill
// runs over. Throws std::bad_alloc when memory runs out.
LineList wrongLines(const MistakeLog& log, const LineList& lines);

}  // namespace drill
