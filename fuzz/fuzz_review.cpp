// The mistakes review on arbitrary lines: the input is the shown line, an LF
// and the typed text; its first byte picks the search's limits. The
// difference must be a true script from the one to the other (changes in
// order, apart, everything between them equal), minimal for short lines
// under the usual limits (against a plain longest-common-subsequence
// table); the words, the tallies and the layout hint must follow it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "drill/keylayout.h"
#include "drill/linediff.h"
#include "drill/review.h"
#include "fuzz/check.h"
#include "tests/support/scriptcheck.h"

namespace {

// The characters the script keeps; aborts when it is no true script.
size_t keptChars(std::string_view a, std::string_view b, const drill::LineDiff& diff) {
  CHECK(scriptcheck::scriptFault(a, b, diff).empty());
  return scriptcheck::keptChars(a, diff);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t lf = input.find('\n');
  const std::string_view shown = input.substr(0, lf);
  const std::string_view typed = lf == std::string_view::npos ? "" : input.substr(lf + 1);

  drill::DiffLimits limits;
  const uint8_t mode = data[0];
  if (mode & 1) limits.cutoff = 1 + mode % 7;
  if (mode & 2) limits.work = mode;
  const drill::LineDiff diff = drill::diffLine(shown, typed, limits);
  const size_t kept = keptChars(shown, typed, diff);
  if ((mode & 3) == 0 && shown.size() + typed.size() <= 600) {
    CHECK(diff.quality == drill::DiffQuality::Minimal);
    CHECK(kept == scriptcheck::lcsLength(shown, typed));
  }

  // At most one item a change, at least one for some change; a line typed
  // wholly in the other layout one item.
  const size_t cap = 1 + mode % 4;
  const drill::AnswerReview review = drill::describeAnswer(shown, typed, diff, cap);
  const drill::WrongLayout layout = drill::lineLayout(shown, typed);
  CHECK(review.items.size() <= std::min(cap, diff.changes.size()));
  CHECK(review.items.empty() == diff.changes.empty());
  CHECK(review.more.empty() || review.items.size() == cap);
  if (layout != drill::WrongLayout::None) CHECK(review.items.size() == 1 && review.more.empty());
  CHECK(review.text().empty() == diff.changes.empty());
  for (const std::string& item : review.items) CHECK(!item.empty());

  // Every shown character not kept counts as missed, but for a line in the
  // other layout; confusions are single characters typed for others.
  drill::MissedChars tally;
  tally.addMisses(shown, typed, diff);
  uint64_t counted = 0;
  for (const drill::MissedChars::Entry& e : tally.mostMissed(256)) counted += e.count;
  CHECK(counted == (layout == drill::WrongLayout::None ? shown.size() - kept : 0));
  drill::Confusions confusions;
  confusions.add(shown, typed, diff);
  uint64_t confused = 0, single = 0;
  for (const drill::Confusions::Entry& e : confusions.mostConfused(65536)) {
    CHECK(e.shown != e.typed && e.count == confusions.countOf(e.shown, e.typed));
    confused += e.count;
  }
  for (const drill::Change& c : diff.changes) single += c.shownLen == 1 && c.typedLen == 1;
  CHECK(confused <= single);
  if (layout != drill::WrongLayout::None) CHECK(confused == 0);
  CHECK(confusions.text().empty() == (confused == 0));

  // Typed a character at a time: the hint shows at most once, and only
  // where the letters before the caret say the other layout.
  drill::LayoutHint hint;
  int shows = 0;
  drill::WrongLayout before = drill::WrongLayout::None;
  for (size_t n = 0; n <= std::min<size_t>(typed.size(), 256); ++n) {
    const drill::TypedText sofar = drill::typedText(typed.substr(0, n), n);
    const drill::WrongLayout now = hint.update(shown, sofar);
    CHECK(now == hint.shown());
    if (now != drill::WrongLayout::None && before == drill::WrongLayout::None) {
      ++shows;
      CHECK(drill::layoutAtCaret(shown, sofar) == now);
    }
    before = now;
  }
  CHECK(shows <= 1);
  hint.newLine();
  CHECK(hint.shown() == drill::WrongLayout::None);
  return 0;
}
