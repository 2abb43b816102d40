// What a review row shows of a wrong answer's lines: short lines whole,
// long ones a stretch around each difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drill/cp1251.h"
#include "drill/excerpt.h"
#include "drill/linediff.h"

using drill::kContextChars;

namespace {

// The excerpt as UTF-8 with each mark in brackets.
std::string drawn(const drill::Excerpt& e) {
  std::string out;
  size_t at = 0;
  for (auto [from, to] : e.marks) {
    out += e.text.substr(at, from - at) + "[" + e.text.substr(from, to - from) + "]";
    at = to;
  }
  return cp1251::toUtf8(out + e.text.substr(at));
}

struct Drawn {
  std::string shown, typed;
};
Drawn excerpt(const std::string& shown, const std::string& typed) {
  const drill::AnswerExcerpt e = drill::excerptAnswer(shown, typed, drill::diffLine(shown, typed));
  return {drawn(e.shown), drawn(e.typed)};
}

// A long line of letters drawn at random (with a fixed seed), so that a
// slip in it has one place only.
std::string longLine(size_t n) {
  std::string line(n, ' ');
  uint32_t x = 12345;
  for (char& c : line) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>('a' + (x >> 16) % 26);
  }
  return line;
}

}  // namespace

// Lines that fit the row show whole, however late their difference: a line
// of 44 characters with a slip near its end lost its start before.
TEST(ExcerptAnswer, ShortLinesShowWhole) {
  const std::string shown = cp1251::fromUtf8("съешь же ещё этих мягких французских булок");
  std::string typed = shown;
  typed[38] = 'x';
  const Drawn d = excerpt(shown, typed);
  EXPECT_EQ(d.shown, cp1251::toUtf8(shown.substr(0, 38)) + "[" +
                         cp1251::toUtf8(shown.substr(38, 1)) + "]" +
                         cp1251::toUtf8(shown.substr(39)));
  EXPECT_EQ(d.typed,
            cp1251::toUtf8(shown.substr(0, 38)) + "[x]" + cp1251::toUtf8(shown.substr(39)));
  const std::string full(drill::kWholeChars, 'a');
  EXPECT_EQ(excerpt(full, full.substr(1)).shown, std::string(drill::kWholeChars - 1, 'a') + "[a]");
}

// In a long line each difference shows in its own stretch, kContextChars
// either side, joined with «…»; two differences closer than that share
// one stretch; a stretch that reaches either end of the line needs no «…»
// there.
TEST(ExcerptAnswer, LongLinesShowEachDifferenceInItsOwnStretch) {
  const std::string line = longLine(2000);
  const auto around = [&](size_t at, const std::string& mark) {
    return line.substr(at - kContextChars, kContextChars) + "[" + mark + "]" +
           line.substr(at + 1, kContextChars);
  };
  struct Case {
    const char* name;
    std::vector<size_t> slips;  // where a '#' replaces the line's character
    std::string shown, typed;
  };
  const std::string s1000 = around(1000, line.substr(1000, 1)), t1000 = around(1000, "#");
  const std::string s1900 = around(1900, line.substr(1900, 1)), t1900 = around(1900, "#");
  const Case cases[] = {
      {"two far apart",
       {1000, 1900},
       "…" + s1000 + "…" + s1900 + "…",
       "…" + t1000 + "…" + t1900 + "…"},
      {"at the start",
       {0},
       std::string("[") + line[0] + "]" + line.substr(1, kContextChars) + "…",
       "[#]" + line.substr(1, kContextChars) + "…"},
      {"at the end",
       {1999},
       "…" + line.substr(1979, 20) + "[" + line.substr(1999) + "]",
       "…" + line.substr(1979, 20) + "[#]"},
      {"close together",
       {1000, 1010},
       "…" + line.substr(980, 20) + "[" + line.substr(1000, 1) + "]" + line.substr(1001, 9) + "[" +
           line.substr(1010, 1) + "]" + line.substr(1011, 20) + "…",
       "…" + line.substr(980, 20) + "[#]" + line.substr(1001, 9) + "[#]" + line.substr(1011, 20) +
           "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string typed = line;
    for (size_t at : c.slips) typed[at] = '#';
    const Drawn d = excerpt(line, typed);
    EXPECT_EQ(d.shown, c.shown);
    EXPECT_EQ(d.typed, c.typed);
  }
}

// A long missed stretch shows its first kChangeChars characters, then «…»
// and what follows it; the typed line has nothing there to mark.
TEST(ExcerptAnswer, ALongDifferenceIsCut) {
  std::string line = longLine(1000);
  // Digits among letters: the stretch missed has one place only.
  for (size_t i = 500; i < 600; ++i) line[i] = static_cast<char>('0' + i % 10);
  const std::string typed = line.substr(0, 500) + line.substr(600);
  const Drawn d = excerpt(line, typed);
  // The missed stretch stands as far right as it can: [500, 600) here.
  EXPECT_EQ(d.shown, "…" + line.substr(480, 20) + "[" + line.substr(500, drill::kChangeChars) +
                         "]…" + line.substr(600, 20) + "…");
  EXPECT_EQ(d.typed, "…" + line.substr(480, 20) + line.substr(600, 20) + "…");
}

// A slip every 30 characters: the stretches meet, and each line gives
// kExcerptChars characters, both stopping at the same difference. Of a
// line of megabytes, whose difference is partly coarse, no more than that.
TEST(ExcerptAnswer, ManyDifferencesStopAtTheBudget) {
  const auto shownChars = [](const drill::Excerpt& x) {
    size_t cuts = 0;
    for (char c : x.text) cuts += c == '\x85';
    return x.text.size() - cuts;
  };
  for (size_t length : {size_t{3000}, size_t{10'000'000}}) {
    SCOPED_TRACE(length);
    const std::string line = longLine(length);
    std::string typed = line;
    for (size_t at = 5; at < typed.size(); at += 30) typed[at] = '#';
    const drill::AnswerExcerpt e = drill::excerptAnswer(line, typed, drill::diffLine(line, typed));
    for (const drill::Excerpt* x : {&e.shown, &e.typed}) {
      EXPECT_LE(shownChars(*x), drill::kExcerptChars);
      EXPECT_EQ(x->text.back(), '\x85');
    }
    if (length == 3000) {
      EXPECT_EQ(shownChars(e.shown), drill::kExcerptChars);
      EXPECT_EQ(e.shown.text, line.substr(0, drill::kExcerptChars) + '\x85');
      EXPECT_EQ(e.shown.marks.size(), 14u);  // at 5, 35, … 395
    }
    EXPECT_EQ(e.shown.marks, e.typed.marks);  // one for one, the same lengths
  }
}
