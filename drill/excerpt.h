// What a row of the mistakes review shows of a wrong answer's two lines:
// each line whole when it is short, else a stretch around each difference.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drill/linediff.h"

namespace drill {

// Lines of up to this many characters show whole: the review opens wide
// enough for them.
inline constexpr size_t kWholeChars = 100;
// How many kept characters show on either side of a difference.
inline constexpr size_t kContextChars = 20;
// How many characters of one difference show; a longer one is cut with
// «…» after them.
inline constexpr size_t kChangeChars = 40;
// The most characters of a line that an excerpt takes, the «…» marks not
// counted: a line of megabytes costs a row no more than this.
inline constexpr size_t kExcerptChars = 400;

// The part of one line shown, Windows-1251: the stretches taken, with the
// byte «…» (0x85) wherever the line was cut, and the differing characters
// as [from, to) positions in `text`.
struct Excerpt {
  std::string text;
  std::vector<std::pair<size_t, size_t>> marks;
  bool operator==(const Excerpt&) const = default;
};

struct AnswerExcerpt {
  Excerpt shown, typed;
};

// Both lines whole when each is at most kWholeChars long. Otherwise each
// difference in its own stretch, from kContextChars before it to
// kContextChars after it, two stretches that meet joined into one; the
// stretches are taken in both lines alike (what lies between two
// differences is the same in both), until either line has given
// kExcerptChars characters.
AnswerExcerpt excerptAnswer(std::string_view shown, std::string_view typed, DiffView diff);

}  // namespace drill
