// The wrong answers of a run, for the mistakes review.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "drill/lines.h"

namespace drill {

// Every wrong answer of the run, in the order given, in memory only. An
// answer keeps the index in Lines of the line shown, not the line: the list
// stays as loaded until the next Start, which empties this log as well. The
// typed texts are kept once each, one after another in one block of pages
// that grows by moving pages, never by copying them: an answer costs its
// typed length and 16 bytes.
class MistakeLog {
 public:
  // At Start, with the counters: forgets every answer and gives back the
  // memory they took (the address space stays for the next run).
  void Clear();

  // At a Next that counted an error: the index of the line shown (LinePos)
  // and the text typed. An empty text is no answer and is not kept. Throws
  // std::bad_alloc when memory runs out, leaving the log as it was.
  void Add(uint32_t line, std::string_view typed);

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
  // `lines` no longer holds it (released at close).
  std::string_view shown(const LineList& lines, size_t i) const;

  // Bytes that may be resident.
  size_t memoryUsed() const { return sizeof(*this) + text_.held() + entries_.held(); }

 private:
  struct Entry {
    uint64_t start;  // of the typed text in text_
    uint32_t line;
  };
  const Entry* entries() const { return reinterpret_cast<const Entry*>(entries_.data()); }

  PageBlock text_;     // the typed texts, one after another
  PageBlock entries_;  // Entry per answer
  size_t size_ = 0;    // bytes of text_ in use
  size_t count_ = 0;
};

// The lines shown for the answers of `log` (each as shown(lines, i)), each
// text once, in the order they were first answered wrong: what a re-drill
// runs over. Throws std::bad_alloc when memory runs out.
LineList wrongLines(const MistakeLog& log, const LineList& lines);

}  // namespace drill
