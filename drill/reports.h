// The two reports a run offers: its statistics and the list of loaded lines.
#pragma once

#include <cstdint>
#include <string>

#include "drill/lines.h"
#include "drill/textparts.h"

namespace drill {

// The speed in characters a second, with two significant digits, in fixed
// notation from 0.0001 up to below 100 and in exponent notation otherwise.
std::string formatSpeed(int64_t typedChars, uint32_t elapsed, char decimalSeparator);

// The statistics report, its lines separated by a lone CR, as Windows-1251
// text. `elapsed` is taken as it is: the caller counts an unticked run as one
// second.
std::string statsText(uint64_t fileChars, int64_t typedChars, uint32_t elapsed,
                      char decimalSeparator);

// The line-list report: every entry, joined by ", ", up to the first NUL.
std::string lineListText(const LineList& lines);

// The same report, but for the cut at the first NUL, written a part at a
// time, in parts of whole entries. `lines` must outlive it unchanged.
class LineListParts : public TextParts {
 public:
  explicit LineListParts(const LineList& lines);
  size_t bound() const override { return bound_; }
  char* write(char* to, size_t bytes) override;
  bool done() const override { return done_; }

 private:
  const LineList& lines_;
  size_t bound_;
  size_t next_ = 0;  // the entry the next part starts with
  bool titled_ = false, done_ = false;
};

}  // namespace drill
