// The character-level difference of a shown and a typed line: minimal,
// true scripts, the marks where a learner looks for them, and the work
// bound on huge lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "drill/linediff.h"
#include "support/scriptcheck.h"

using drill::Change;
using drill::DiffLimits;
using drill::diffLine;
using drill::DiffQuality;
using drill::LineDiff;

namespace drill {
void PrintTo(const Change& c, std::ostream* os) {
  *os << "{" << c.shownAt << ", " << c.shownLen << ", " << c.typedAt << ", " << c.typedLen << "}";
}
}  // namespace drill

namespace {

using scriptcheck::lcsLength;

// Checks that `diff` is a true script from `a` to `b`. Returns the number of
// characters kept.
size_t keptBy(std::string_view a, std::string_view b, const LineDiff& diff) {
  EXPECT_EQ(scriptcheck::scriptFault(a, b, diff), "");
  return scriptcheck::keptChars(a, diff);
}

std::string randomText(std::mt19937& rng, size_t n, const std::string& alphabet) {
  std::string s(n, ' ');
  for (char& c : s) c = alphabet[rng() % alphabet.size()];
  return s;
}

// `text` with `edits` random single-character deletions, insertions and
// replacements, as a typist makes them.
std::string mistype(std::mt19937& rng, std::string text, size_t edits,
                    const std::string& alphabet) {
  for (size_t i = 0; i < edits; ++i) {
    const size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    const char c = alphabet[rng() % alphabet.size()];
    switch (rng() % 3) {
      case 0:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 1:
        text.insert(at, 1, c);
        break;
      default:
        if (at < text.size()) text[at] = c;
    }
  }
  return text;
}

}  // namespace

// A minimal true script, each missed or added stretch of it as far right as
// it can stand.
TEST(LineDiff, RandomPairsGetAMinimalTrueScriptSlidRight) {
  std::mt19937 rng(19);
  // Bytes above 0x7F too: Russian text is all of them.
  for (const std::string alphabet : {"ab", "abc ", "\xE0\xE5\xB8\xC5 .", "abcdefghij"}) {
    for (int i = 0; i < 1500; ++i) {
      // Mostly short lines, some of a few hundred characters.
      const size_t length = i % 10 ? rng() % 40 : rng() % 500;
      const std::string a = randomText(rng, length, alphabet);
      // Half are mistyped copies, half unrelated texts.
      const std::string b = i % 2 ? mistype(rng, a, rng() % (length / 4 + 2), alphabet)
                                  : randomText(rng, rng() % (length + 1), alphabet);
      const LineDiff diff = diffLine(a, b);
      ASSERT_EQ(diff.quality, DiffQuality::Minimal) << a << " / " << b;
      ASSERT_EQ(keptBy(a, b, diff), lcsLength(a, b)) << a << " / " << b;
      ASSERT_EQ(scriptcheck::slideFault(a, b, diff), "") << a << " / " << b;
    }
  }
}

TEST(LineDiff, ScriptsOfTypicalSlips) {
  struct Case {
    const char* shown;
    const char* typed;
    std::vector<Change> changes;
  };
  const Case cases[] = {
      {"", "", {}},
      {"same", "same", {}},
      {"abc", "", {{0, 3, 0, 0}}},
      {"", "abc", {{0, 0, 0, 3}}},
      {"cat", "cut", {{1, 1, 1, 1}}},
      // A missed or added word stands with its following space.
      {"the cat sat", "the sat", {{4, 4, 4, 0}}},
      {"the cat sat", "the cat cat sat", {{8, 0, 8, 4}}},
      // A doubled letter lost: the second one is the one missed.
      {"ssh", "sh", {{1, 1, 1, 0}}},
      // At the end nothing follows: the stretch cannot move.
      {"the cat", "the", {{3, 4, 3, 0}}},
      // The last "b" added moves to the end, which leaves room for the "c"
      // before it.
      {"bcb", "cbccbb", {{0, 0, 0, 1}, {2, 0, 3, 1}, {3, 0, 5, 1}}},
      // Separate slips stay separate.
      {"abcdef", "xbcdey", {{0, 1, 0, 1}, {5, 1, 5, 1}}},
      // A whole different word is one replacement.
      {"a word b", "a xyz b", {{2, 4, 2, 3}}},
  };
  for (const Case& c : cases) {
    const LineDiff diff = diffLine(c.shown, c.typed);
    EXPECT_EQ(diff.changes, c.changes) << c.shown << " / " << c.typed;
    keptBy(c.shown, c.typed, diff);
  }
}

TEST(LineDiff, PastTheCutOffStillATrueScript) {
  std::mt19937 rng(7);
  const std::string alphabet = "abcd";
  for (int i = 0; i < 20; ++i) {
    const std::string a = randomText(rng, 3000, alphabet);
    const std::string b = i % 2 ? mistype(rng, a, 600, alphabet) : randomText(rng, 2500, alphabet);
    const LineDiff diff = diffLine(a, b, DiffLimits{.cutoff = 8});
    EXPECT_EQ(diff.quality, DiffQuality::NearMinimal);
    const size_t kept = keptBy(a, b, diff);
    const size_t best = lcsLength(a, b);
    EXPECT_LE(kept, best);
    EXPECT_GE(kept, best * 9 / 10) << "far from minimal";
  }
}

// Past the cut-off a stretch is split where a search reached furthest, and
// of diagonals that reach as far, at the first the search visits. A swap
// beside a long stretch typed all wrong then keeps the marks it has in a
// short line.
TEST(LineDiff, PastTheCutOffASwapIsMarkedAsInAShortLine) {
  for (const size_t n : {10, 600}) {
    const std::string shownRun(n, 'x'), typedRun(n, 'y');
    struct Case {
      const char* where;
      std::string shown;
      std::string typed;
      std::vector<Change> changes;
    };
    // On either side the "a" is missed before the "b" and typed after it.
    const Case cases[] = {
        {"before", "ab" + shownRun, "ba" + typedRun, {{0, 1, 0, 0}, {2, n, 1, n + 1}}},
        {"after", shownRun + "ab", typedRun + "ba", {{0, n + 1, 0, n}, {n + 2, 0, n + 1, 1}}},
    };
    for (const Case& c : cases) {
      const LineDiff diff = diffLine(c.shown, c.typed);
      EXPECT_EQ(diff.quality, n < 100 ? DiffQuality::Minimal : DiffQuality::NearMinimal) << n;
      EXPECT_EQ(diff.changes, c.changes) << "the swap " << c.where << " " << n << " characters";
    }
  }
}

TEST(LineDiff, PastTheWorkBoundTheRestIsCoarse) {
  std::mt19937 rng(3);
  const std::string a = randomText(rng, 20000, "abcdefgh");
  const std::string b = mistype(rng, a, 4000, "abcdefgh");
  const LineDiff diff = diffLine(a, b, DiffLimits{.work = 20000});
  EXPECT_EQ(diff.quality, DiffQuality::Coarse);
  keptBy(a, b, diff);
  // The common start and end are still found.
  const LineDiff none = diffLine("start" + a + "end", "start" + a + "end", DiffLimits{.work = 0});
  EXPECT_TRUE(none.changes.empty());
  const LineDiff ends = diffLine("[" + a + "]", "[" + b + "]", DiffLimits{.work = 0});
  ASSERT_EQ(ends.changes.size(), 1u);
  size_t common = 0;
  while (a[common] == b[common]) ++common;
  EXPECT_EQ(ends.changes[0].shownAt, 1 + common);
  keptBy("[" + a + "]", "[" + b + "]", ends);
}

TEST(LineDiff, HugeLinesWithFewSlipsAreExact) {
  std::mt19937 rng(11);
  const std::string a = randomText(rng, 10'000'000, "abcdefghijklmnopqrstuvwxyz     ");
  std::string b = a;
  b.erase(7'000'000, 3);      // missed
  b[5'000'000] = '#';         // replaced
  b.insert(1'000'000, "++");  // added
  const LineDiff diff = diffLine(a, b);
  EXPECT_EQ(diff.quality, DiffQuality::Minimal);
  ASSERT_EQ(diff.changes.size(), 3u);
  EXPECT_EQ(diff.changes[0].kind(), drill::EditKind::Added);
  EXPECT_EQ(diff.changes[1], (Change{5'000'000, 1, 5'000'002, 1}));
  EXPECT_EQ(diff.changes[2].kind(), drill::EditKind::Missed);
  EXPECT_EQ(diff.changes[2].shownLen, 3u);
  keptBy(a, b, diff);
}

TEST(LineDiff, HugeUnrelatedLinesStayATrueScript) {
  std::mt19937 rng(5);
  const std::string a = randomText(rng, 2'000'000, "abcdefghijklmnopqrstuvwxyz ");
  const std::string b = randomText(rng, 2'000'000, "abcdefghijklmnopqrstuvwxyz ");
  const LineDiff diff = diffLine(a, b);
  EXPECT_NE(diff.quality, DiffQuality::Minimal);
  keptBy(a, b, diff);
}
