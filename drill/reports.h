// The two reports a run offers: its statistics and the list of loaded lines.
#pragma once

#include <cstdint>
#include <string>

#include "drill/lines.h"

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

}  // namespace drill
