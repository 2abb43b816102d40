// The texts of the statistics box and the line list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "drill/linesfile.h"
#include "drill/reports.h"
#include "support/plaindisplay.h"

using drill::formatSpeed;
using testing_support::win1251;

struct SpeedCase {
  int64_t typed;
  uint32_t elapsed;
  const char* text;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.typed << "/" << c.elapsed; }

class SpeedText : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedText, TwoSignificantDigitsFixedOrExponent) {
  const SpeedCase& c = GetParam();
  EXPECT_EQ(formatSpeed(c.typed, c.elapsed, '.'), c.text) << c.typed << " / " << c.elapsed;
}

INSTANTIATE_TEST_SUITE_P(
    Quotients, SpeedText,
    ::testing::Values(
        // Rounding: half a unit of the second digit rounds up, less is cut.
        SpeedCase{3456, 1000, "3.5"}, SpeedCase{123, 10, "12"}, SpeedCase{456, 1000, "0.46"},
        SpeedCase{2, 1, "2"}, SpeedCase{5, 4, "1.3"}, SpeedCase{23, 20, "1.2"},
        SpeedCase{25, 2, "13"}, SpeedCase{1, 8, "0.13"}, SpeedCase{29, 200, "0.15"},
        SpeedCase{199, 20, "10"}, SpeedCase{10, 3, "3.3"}, SpeedCase{37, 1, "37"},
        // Fixed from 0.0001 up to below 100.
        SpeedCase{12, 10000, "0.0012"}, SpeedCase{1, 10000, "0.0001"}, SpeedCase{10, 1, "10"},
        SpeedCase{0, 7, "0"}, SpeedCase{99, 1, "99"},
        // A carry into the next power of ten, into and inside the fixed range.
        SpeedCase{1999, 20000000, "0.0001"}, SpeedCase{995, 1000000, "0.001"},
        // Exponent notation otherwise.
        SpeedCase{123, 1, "1.2E2"}, SpeedCase{100, 1, "1E2"}, SpeedCase{199, 2, "1E2"},
        SpeedCase{1, 20000, "5E-5"}, SpeedCase{12, 1000000, "1.2E-5"},
        SpeedCase{4294967295, 1, "4.3E9"}, SpeedCase{99500000000, 1, "1E11"},
        SpeedCase{1, 4294967295u, "2.3E-10"}));

TEST(SpeedText, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(formatSpeed(10, 3, ','), "3,3");
  EXPECT_EQ(formatSpeed(12, 10000, ','), "0,0012");
  EXPECT_EQ(formatSpeed(123, 1, ','), "1,2E2");
}

TEST(StatsText, LinesAreSeparatedByALoneCr) {
  EXPECT_EQ(drill::statsText(42, 10, 3, ','),
            win1251("Статистика: \rКолич. символов в Бд: 42\rКолич. введенных символов: 10\r"
                    "Ср. скорость: 3,3 симв./сек"));
}

TEST(LineListText, JoinsEntriesWithCommaAndSpace) {
  drill::LineList lines;
  EXPECT_EQ(drill::lineListText(lines), win1251("Строки из Бд: ."));
  lines.Add("a");
  lines.Add("");
  lines.Add("b&c");
  EXPECT_EQ(drill::lineListText(lines), win1251("Строки из Бд: a, , b&c."));
}

TEST(LineListText, EndsAtTheFirstNul) {
  drill::LineList lines;
  lines.Add("ab");
  lines.Add(std::string("c\0d", 3));
  lines.Add("e");
  EXPECT_EQ(drill::lineListText(lines), win1251("Строки из Бд: ab, c"));
}

// Entries longer than a step of the copy, empty ones, and the last ones of
// a buffer that they fill to its very end, where the copy may not read
// ahead: in the load's order and shuffled, the text is the entries joined.
TEST(LineListText, LongEntriesAndTheBuffersLastBytes) {
  for (const size_t fill : {size_t{4096}, size_t{8192}, size_t{8191}}) {
    drill::LineList lines;
    size_t used = 0;
    for (size_t k = 0; used < fill; ++k) {
      const size_t len = std::min(k * 7 % 41, fill - used - 1);
      lines.Add(std::string(len, char('a' + k % 26)));
      used += len + 1;
    }
    for (const uint64_t seed : {uint64_t{0}, uint64_t{7}}) {
      if (seed != 0) drill::shuffleLines(lines, seed);
      std::string expected = win1251("Строки из Бд: ");
      for (size_t i = 0; i < lines.Count(); ++i) {
        if (i > 0) expected += ", ";
        expected += lines[i];
      }
      EXPECT_EQ(drill::lineListText(lines), expected + '.') << fill << " bytes, seed " << seed;
    }
  }
}

// Written a part at a time, of a byte, a few entries or all at once, the
// report is the one lineListText gives, within the size told beforehand;
// the NUL that ends the report is the box's to cut.
TEST(LineListParts, JoinToTheWholeReport) {
  drill::LineList lines;
  for (size_t k = 0; k < 3000; ++k) lines.Add(std::string(k * 7 % 41, char('a' + k % 26)));
  drill::shuffleLines(lines, 7);
  drill::LineList withNul = lines;
  withNul.Add(std::string("c\0d", 3));
  for (const drill::LineList* list : {&lines, &withNul})
    for (const size_t part : {size_t{1}, size_t{100}, size_t{5000}, SIZE_MAX}) {
      drill::LineListParts parts(*list);
      std::string text(parts.bound() + drill::TextParts::kSlack, '\0');
      char* end = text.data();
      while (!parts.done()) {
        char* const before = end;
        end = parts.write(end, part);
        ASSERT_GT(end, before) << part;
      }
      ASSERT_LE(size_t(end - text.data()), parts.bound());
      text.resize(size_t(end - text.data()));
      const std::string whole = drill::lineListText(*list);
      EXPECT_EQ(text.substr(0, text.find('\0')), whole) << part;
      if (list == &lines) {
        EXPECT_EQ(text.size(), parts.bound()) << part;
      }
    }
}
