// The stretches of a wrong answer's lines that a review row shows.
#include "drill/excerpt.h"

#include <algorithm>

namespace drill {
namespace {

constexpr char kCut = '\x85';  // «…» in Windows-1251

// One line's excerpt as it is built: stretches of the line taken in order,
// «…» wherever one does not go on from where the last one ended.
class ExcerptBuilder {
 public:
  explicit ExcerptBuilder(std::string_view line) : line_(line) {}

  // Takes [from, to) of the line, marked or not, as far as the budget goes.
  void take(size_t from, size_t to, bool marked) {
    to = std::min(to, line_.size());
    if (from >= to || full()) return;
    to = std::min(to, from + (kExcerptChars - taken_));
    if (from != end_) excerpt_.text += kCut;
    const size_t at = excerpt_.text.size();
    excerpt_.text.append(line_.substr(from, to - from));
    if (marked) excerpt_.marks.emplace_back(at, excerpt_.text.size());
    taken_ += to - from;
    end_ = to;
  }
  bool full() const { return taken_ >= kExcerptChars; }
  // Where the last stretch taken ended in the line.
  size_t end() const { return end_; }
  Excerpt finish() {
    if (end_ < line_.size()) excerpt_.text += kCut;
    return std::move(excerpt_);
  }

 private:
  std::string_view line_;
  Excerpt excerpt_;
  size_t taken_ = 0;
  size_t end_ = 0;
};

// Change `c` of one line: where it starts and how long it is there.
struct Side {
  size_t at, len;
};
Side shownSide(const Change& c) { return {c.shownAt, c.shownLen}; }
Side typedSide(const Change& c) { return {c.typedAt, c.typedLen}; }

// The whole line with every change marked.
void takeWhole(ExcerptBuilder& line, std::string_view text, DiffView diff,
               Side (*side)(const Change&)) {
  for (const Change& c : diff.changes) {
    const Side s = side(c);
    line.take(line.end(), s.at, false);
    line.take(s.at, s.at + s.len, true);
  }
  line.take(line.end(), text.size(), false);
}

// Change `i` with the kept characters around it, up to the next change.
void takeAround(ExcerptBuilder& line, DiffView diff, size_t i, Side (*side)(const Change&)) {
  const Side s = side(diff.changes[i]);
  const size_t lead = s.at > kContextChars ? s.at - kContextChars : 0;
  line.take(std::max(line.end(), lead), s.at, false);
  line.take(s.at, s.at + std::min(s.len, kChangeChars), true);
  size_t trail = s.at + s.len + kContextChars;
  if (i + 1 < diff.changes.size()) trail = std::min(trail, side(diff.changes[i + 1]).at);
  line.take(s.at + s.len, trail, false);
}

}  // namespace

AnswerExcerpt excerptAnswer(std::string_view shown, std::string_view typed, DiffView diff) {
  ExcerptBuilder s(shown), t(typed);
  if (shown.size() <= kWholeChars && typed.size() <= kWholeChars) {
    takeWhole(s, shown, diff, shownSide);
    takeWhole(t, typed, diff, typedSide);
  } else {
    for (size_t i = 0; i < diff.changes.size() && !s.full() && !t.full(); ++i) {
      takeAround(s, diff, i, shownSide);
      takeAround(t, diff, i, typedSide);
    }
  }
  return {s.finish(), t.finish()};
}

}  // namespace drill
