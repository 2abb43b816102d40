// The mistakes review as the window shows it and as a text file keeps it:
// the lines under the rows, and the whole review in one text.
#pragma once

#include <string>
#include <vector>

#include "drill/review.h"
#include "drill/run.h"

namespace drill {

// The lines under the review's rows: the characters most often missed
// and the characters most often confused (each none when there are none),
// or noMistakesText when no answer was wrong; then, once a line was
// answered, the speed up to the last answer and the share of lines typed
// right. `tally` and `confusions` are those of the run's wrong answers,
// which the window works out on its way through them. The window and the
// saved review both take them from here.
std::vector<std::string> reviewSummary(const DrillRun& run, const MissedChars& tally,
                                       const Confusions& confusions);

// The whole review, Windows-1251 with LF line ends, as a text file keeps
// it: its title, then each wrong answer with its shown line, the typed one
// and what differs in words, then reviewSummary. The lines are whole; a
// control character other than the tab shows as «·», as in the window, so
// that a line of the review stays one line of the file.
std::string reviewText(const DrillRun& run);

}  // namespace drill
