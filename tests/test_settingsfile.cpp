// The settings file's keys and bytes: the integer rule, every way a file
// loads, the bytes a save writes, and a file made where there was none, on
// every system; test_durablefile.cpp has the save's POSIX side.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drill/cp1251.h"
#include "drill/drillsettings.h"
#include "settings/settingsfile.h"
#include "support/settingsvalues.h"
#include "support/tempfolder.h"

namespace fs = std::filesystem;
using drill::DrillSettings;
using testing_support::expectSame;
using testing_support::kDefaultsFile;
using testing_support::kWords;
using testing_support::stale;

namespace {

// The settings file in a fresh folder, written and read as bytes.
class SettingsFolder : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so made_ has to stay first: folder_
  // and ini_ are both built from it. GoogleTest makes a new fixture for each test, so no test or
  // parameter row sees the file another one wrote.
  const testing_support::TempFolder made_{"brisklet-settings"};
  const fs::path folder_ = made_.path();
  // As the program names it: UTF-8, with '/' between folders.
  const std::string ini_ = made_.slashed() + "brisklet.ini";

  // Replaces the whole file. Binary mode keeps line ends as given; in text mode Windows would turn
  // "\n" into "\r\n" and spoil the LF and CR cases. The temporary stream closes at the end of the
  // statement, so the bytes are in the file before a load opens it.
  void writeIni(const std::string& bytes) const {
    std::ofstream(folder_ / "brisklet.ini", std::ios::binary) << bytes;
  }
  // Stream buffer iterators take every byte, blanks and line ends included, where formatted
  // reading would skip them. A missing file reads as an empty string, so names() is what tells the
  // two apart.
  std::string readIni() const {
    std::ifstream in(folder_ / "brisklet.ini", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder and below it.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    // Paths are made relative to the folder and given '/' separators, so the expected names are
    // the same on every system.
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      all.push_back(entry.path().lexically_relative(folder_).generic_string());
    // Directory iteration has no promised order; sorting makes the list fit for a plain
    // comparison.
    std::sort(all.begin(), all.end());
    return all;
  }
};

// ---------------------------------------------------------------------------
// The integer rule.

TEST(SettingsParseInt, DecimalInSignedRangeOrHexPattern) {
  // A decimal must lie in -2147483648..2147483647, while hex after "$", "x" or "0x" may fill all
  // 32 bits: "4294967295" is refused but "$FFFFFFFF" is taken. Hex is bounded by value, not by
  // digit count, so "$0000000001" gives 1. A sign stands before the prefix and negates modulo
  // 2^32: "-$A" is 4294967296 - 10 = 4294967286. Spaces may only lead; a tab, or a space after the
  // digits or the sign, refuses the text.
  const struct {
    const char* text;
    // nullopt means the text is no number at all, which is distinct from 0; a load then falls back
    // to the key's default.
    std::optional<uint32_t> value;
  } cases[] = {
      {"0", 0u},
      {"7", 7u},
      {" 7", 7u},
      {"   +7", 7u},
      {"00012", 12u},
      {"90", 90u},
      {"-1", 4294967295u},
      {"2147483647", 2147483647u},
      {"-2147483648", 2147483648u},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967295", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"0x0A", 10u},
      {"0X0a", 10u},
      {"x1F", 31u},
      {"X1f", 31u},
      {"$FFFFFFFF", 4294967295u},
      {"$ffffffff", 4294967295u},
      {"$0000000001", 1u},
      {"$100000000", std::nullopt},
      {"-$A", 4294967286u},
      {"+$A", 10u},
      {"-0x10", 4294967280u},
      {"-$80000000", 2147483648u},
      {"-$FFFFFFFF", 1u},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"abc", std::nullopt},
      {"7 ", std::nullopt},
      {"7a", std::nullopt},
      {"1e3", std::nullopt},
      {"\t7", std::nullopt},
      {"- 7", std::nullopt},
      {"+-1", std::nullopt},
      {"$-A", std::nullopt},
      {"$G", std::nullopt},
      {"0x0x1", std::nullopt},
      {"12$", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settings::parseInt(c.text), c.value) << '"' << c.text << '"';
}

// ---------------------------------------------------------------------------
// File contents -> loaded settings, then load, save, load through the disk.

struct LoadCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no file at all
  uint32_t limitMin;
  uint32_t limitSec;
  std::string wordsFile;
};

// Every row states all three fields, so a key that is absent or refused shows up as its default: 2
// minutes, 0 seconds or kWords. A row's name also becomes part of its test's name, so it may hold
// only ASCII letters, digits and underscores, and must be unique.
std::vector<LoadCase> loadCases() {
  const std::string words1251 = cp1251::fromUtf8("слова.txt");
  // Each "я" takes two bytes in UTF-8, so this is 3000 bytes but 1500 once converted to
  // Windows-1251. Cutting at 2047 before converting would split a letter and lose nearly 500 more;
  // all 1500 must arrive.
  std::string utf8Ya;
  for (int i = 0; i < 1500; ++i) utf8Ya += "я";
  // A CR ends a line only in a file without LF. In the LF file of LoneCrInLfFileIsText the minutes
  // therefore read "5\rTimeLimit_Sec=7", which is no number, and both limits stay at their
  // defaults. NumberCutTo2047 has 2047 zeros and then a 7: the cut drops the 7 and leaves 0.
  // Quotes shield blanks from trimming, so "\" 7\"" reaches the integer rule with its space and
  // passes, while "\"7 \"" fails. A second [Dravik] section is ignored even for keys the first one
  // lacks.
  return {
      {"NoFile", std::nullopt, 2, 0, kWords},
      {"EmptyFile", "", 2, 0, kWords},
      {"AsWrittenWithDefaults", kDefaultsFile, 2, 0, kWords},
      {"AllThreeCrLf", "[Dravik]\r\nTimeLimit_Min=5\r\nTimeLimit_Sec=30\r\nWords_File=my.txt\r\n",
       5, 30, "my.txt"},
      {"AllThreeLf", "[Dravik]\nTimeLimit_Min=5\nTimeLimit_Sec=30\nWords_File=my.txt\n", 5, 30,
       "my.txt"},
      {"LastLineUnended", "[Dravik]\nTimeLimit_Sec=30\nWords_File=my.txt", 2, 30, "my.txt"},
      {"HexZeroX", "[Dravik]\nTimeLimit_Min=0x0A\n", 10, 0, kWords},
      {"HexX", "[Dravik]\nTimeLimit_Min=x1F\n", 31, 0, kWords},
      {"HexAllF", "[Dravik]\nTimeLimit_Min=$FFFFFFFF\n", 4294967295u, 0, kWords},
      {"MinusHex", "[Dravik]\nTimeLimit_Sec=-$A\n", 2, 4294967286u, kWords},
      {"MinusOne", "[Dravik]\nTimeLimit_Min=-1\n", 4294967295u, 0, kWords},
      {"NinetyNotClamped", "[Dravik]\nTimeLimit_Min=90\n", 90, 0, kWords},
      {"LettersGiveDefault", "[Dravik]\nTimeLimit_Min=abc\n", 2, 0, kWords},
      {"EmptyNumberGivesDefault", "[Dravik]\nTimeLimit_Min=\n", 2, 0, kWords},
      {"DecimalPastSignedRange", "[Dravik]\nTimeLimit_Min=4294967295\n", 2, 0, kWords},
      {"SpaceBeforeNumberInQuotes", "[Dravik]\nTimeLimit_Min=\" 7\"\n", 7, 0, kWords},
      {"SpaceAfterNumberInQuotes", "[Dravik]\nTimeLimit_Min=\"7 \"\n", 2, 0, kWords},
      {"SpacesAndTabsAround",
       "[Dravik]\n \t TimeLimit_Min \t=\t 7 \t\r\n   Words_File =  a b.txt  \n", 7, 0, "a b.txt"},
      {"EmptyWordsFile", "[Dravik]\nWords_File=\n", 2, 0, ""},
      {"BlankWordsFile", "[Dravik]\r\nWords_File=   \r\n", 2, 0, ""},
      {"DoubleQuoted", "[Dravik]\nWords_File=\" my words.txt \"\n", 2, 0, " my words.txt "},
      {"SingleQuoted", "[Dravik]\nWords_File='a.txt'\n", 2, 0, "a.txt"},
      {"EmptyQuotes", "[Dravik]\nWords_File=\"\"\n", 2, 0, ""},
      {"UnmatchedQuotesKept", "[Dravik]\nWords_File=\"a.txt'\n", 2, 0, "\"a.txt'"},
      {"LoneQuoteKept", "[Dravik]\nWords_File=\"\n", 2, 0, "\""},
      {"OnlyOuterQuotesGo", "[Dravik]\nWords_File=\"\"a\"\"\n", 2, 0, "\"a\""},
      {"MixedCaseNames", "[dRAVIK]\ntimelimit_MIN=5\nWORDS_file=x.txt\n", 5, 0, "x.txt"},
      {"SpacesInsideBrackets", "[ Dravik ]\nTimeLimit_Min=5\n", 5, 0, kWords},
      {"FirstOfTwoKeysWins",
       "[Dravik]\nTimeLimit_Min=5\nWords_File=a\ntimelimit_min=6\nWords_File=b\n", 5, 0, "a"},
      {"FirstOfTwoSectionsWins",
       "[Dravik]\nTimeLimit_Min=5\n[dravik]\nTimeLimit_Min=6\nTimeLimit_Sec=7\n", 5, 0, kWords},
      {"OtherSectionsNotOurs",
       "TimeLimit_Min=3\n[Other]\nTimeLimit_Min=4\n"
       "[Dravik]\nTimeLimit_Sec=5\n[Tail]\nWords_File=t\n",
       2, 5, kWords},
      {"LinesWithoutEqualsNotOurs", "[Dravik]\nWords_File\n;TimeLimit_Min=5\nWords_File=b.txt\n", 2,
       0, "b.txt"},
      {"UnclosedHeaderIsNoSection", "[Dravik\nTimeLimit_Min=5\n", 2, 0, kWords},
      {"CrLineEnds", "[Other]\rTimeLimit_Min=9\r[Dravik]\rTimeLimit_Min=5\rWords_File=cr.txt\r", 5,
       0, "cr.txt"},
      {"CrLineEndsLastUnended", "\r\r[Dravik]\rTimeLimit_Sec=7", 2, 7, kWords},
      {"LoneCrInLfFileIsText", "[Dravik]\nTimeLimit_Min=5\rTimeLimit_Sec=7\nWords_File=a\rb\n", 2,
       0, "a\rb"},
      {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[Dravik]\r\nTimeLimit_Min=5\r\n", 5, 0, kWords},
      {"TextCutTo2047", "[Dravik]\nWords_File=" + std::string(3000, 'a') + "\n", 2, 0,
       std::string(2047, 'a')},
      {"NumberCutTo2047", "[Dravik]\nTimeLimit_Min=" + std::string(2047, '0') + "7\n", 0, 0,
       kWords},
      {"Cp1251WordsFileAsIs", "[Dravik]\nWords_File=" + words1251 + "\n", 2, 0, words1251},
      {"Utf8WordsFileConverted", "[Dravik]\nWords_File=слова.txt\n", 2, 0, words1251},
      {"Utf8ConvertedBeforeTheCut", "[Dravik]\nWords_File=" + utf8Ya + "\n", 2, 0,
       std::string(1500, cp1251::fromUtf8("я")[0])},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SettingsLoad : public SettingsFolder, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoad, ThenSaveAndLoadAgain) {
  const LoadCase& c = GetParam();
  // With nullopt nothing is written and the load meets a missing file; an empty string still makes
  // a file of no bytes.
  if (c.file) writeIni(*c.file);
  // A fresh DrillSettings already holds the defaults, so a field that load failed to set would go
  // unnoticed in it; stale() is used for that reason, here and before the second load.
  DrillSettings s = stale();
  settings::load(s, ini_);
  expectSame(s, {c.limitMin, c.limitSec, c.wordsFile});

  // This save goes into the file just loaded, so it is also tried on foreign sections, doubled
  // keys and odd line ends. The text may change while the values may not: $FFFFFFFF comes back as
  // -1, and a UTF-8 name as Windows-1251.
  ASSERT_TRUE(settings::save(s, ini_));
  const std::string saved = readIni();
  DrillSettings again = stale();
  settings::load(again, ini_);
  expectSame(again, s);
  // What was saved is what a second save writes.
  ASSERT_TRUE(settings::save(again, ini_));
  // A save that added its keys again instead of replacing them, or put quotes round quotes, would
  // make the file differ here.
  EXPECT_EQ(readIni(), saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLoad, ::testing::ValuesIn(loadCases()),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// Saving into file contents, byte for byte.

TEST(SettingsSave, WritesOurKeysAndKeepsEverythingElse) {
  const std::string words1251 = cp1251::fromUtf8("слова.txt");
  // Each row saves the three values into `before` and expects exactly `after`. A key already there
  // is rewritten on its own line, losing its indent but keeping its line end; missing keys follow
  // the section's last line that isn't blank, in the order minutes, seconds, words file. Limits
  // are written as signed decimals, since the integer rule refuses larger ones: 2147483648 goes
  // out as -2147483648 and loads back as the same 32 bits.
  const struct {
    const char* name;
    std::string before;
    uint32_t limitMin, limitSec;
    std::string wordsFile;
    std::string after;
  } cases[] = {
      {"EmptyFileGetsCrLf", "", 2, 0, kWords, kDefaultsFile},
      {"PatternsWrittenSigned", "", 4294967295u, 2147483648u, "",
       "[Dravik]\r\nTimeLimit_Min=-1\r\nTimeLimit_Sec=-2147483648\r\nWords_File=\r\n"},
      {"ReplacedInPlace",
       "; brisklet\n[Other]\nkey = value \n\n[Dravik]\n  timelimit_min = 5 \n; keep me\n"
       "TimeLimit_Sec=1\nWords_File=old.txt\nExtra=1\n\n[Tail]\nx=y\n",
       3, 4, "new.txt",
       "; brisklet\n[Other]\nkey = value \n\n[Dravik]\nTimeLimit_Min=3\n; keep me\n"
       "TimeLimit_Sec=4\nWords_File=new.txt\nExtra=1\n\n[Tail]\nx=y\n"},
      {"MissingKeysAfterSectionsLastLine", "[Dravik]\r\nWords_File=a.txt\r\n\r\n[Other]\r\nk=v\r\n",
       2, 0, "b.txt",
       "[Dravik]\r\nWords_File=b.txt\r\nTimeLimit_Min=2\r\nTimeLimit_Sec=0\r\n"
       "\r\n[Other]\r\nk=v\r\n"},
      {"MissingSectionAtEndOfUnendedFile", "[Other]\nk=v", 1, 2, "w",
       "[Other]\nk=v\n[Dravik]\nTimeLimit_Min=1\nTimeLimit_Sec=2\nWords_File=w\n"},
      {"FirstSectionAndFirstKeyWritten",
       "[Dravik]\nTimeLimit_Min=5\nTimeLimit_Min=6\n[DRAVIK]\nTimeLimit_Sec=9\n", 1, 2, "w",
       "[Dravik]\nTimeLimit_Min=1\nTimeLimit_Min=6\nTimeLimit_Sec=2\nWords_File=w\n"
       "[DRAVIK]\nTimeLimit_Sec=9\n"},
      {"KeyLineKeepsItsOwnEnd", "[Dravik]\r\nTimeLimit_Min=5\nTimeLimit_Sec=1\r\nWords_File=a", 1,
       2, "w", "[Dravik]\r\nTimeLimit_Min=1\nTimeLimit_Sec=2\r\nWords_File=w"},
      {"ByteOrderMarkKept", "\xEF\xBB\xBF[Dravik]\r\nTimeLimit_Min=5\r\n", 1, 2, "w",
       "\xEF\xBB\xBF[Dravik]\r\nTimeLimit_Min=1\r\nTimeLimit_Sec=2\r\nWords_File=w\r\n"},
      {"Cp1251WordsFileWrittenAsIs", "[Dravik]\nWords_File=слова.txt\n", 2, 0, words1251,
       "[Dravik]\nWords_File=" + words1251 + "\nTimeLimit_Min=2\nTimeLimit_Sec=0\n"},
      {"CrLineEndsKept", "[Other]\rk=v\r[Dravik]\rTimeLimit_Min=5\rWords_File=a", 1, 2, "w",
       "[Other]\rk=v\r[Dravik]\rTimeLimit_Min=1\rWords_File=w\rTimeLimit_Sec=2\r"},
      {"CrLineEndsNewSection", "; old Mac\r[Other]\rk=v\r", 1, 2, "w",
       "; old Mac\r[Other]\rk=v\r[Dravik]\rTimeLimit_Min=1\rTimeLimit_Sec=2\rWords_File=w\r"},
      {"LoneCrInLfFileIsText", "[Dravik]\nTimeLimit_Min=5\rTimeLimit_Sec=7\n", 1, 2, "w",
       "[Dravik]\nTimeLimit_Min=1\nTimeLimit_Sec=2\nWords_File=w\n"},
      {"EndsThatWouldBeTrimmedAreQuoted", "", 2, 0, " a.txt\t",
       "[Dravik]\r\nTimeLimit_Min=2\r\nTimeLimit_Sec=0\r\nWords_File=\" a.txt\t\"\r\n"},
      {"QuotesThatWouldBeStrippedAreQuoted", "", 2, 0, "'a'",
       "[Dravik]\r\nTimeLimit_Min=2\r\nTimeLimit_Sec=0\r\nWords_File=\"'a'\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // saveToBytes returns an optional; a refused save compares unequal to any string, so it fails
    // here without being dereferenced.
    EXPECT_EQ(settings::saveToBytes({c.limitMin, c.limitSec, c.wordsFile}, c.before), c.after);
  }
}

// Values the program may hold, saved into a new and into a used file and
// loaded back.
TEST(SettingsSave, EveryHeldValueLoadsBack) {
  // These are values that a careless write or read would alter: limits past the signed range, '='
  // and brackets in a name, blanks at the ends, and quotes that belong to the name. The last row
  // is 2047 bytes and ends in a space, so it is written in quotes as 2049; it must come back
  // whole, which means the quotes don't count towards the 2047 limit.
  const DrillSettings held[] = {
      {2, 0, kWords},
      {0, 0, ""},
      {4294967295u, 4294967295u, kWords},
      {2147483648u, 2147483647u, "a=b;c[d]"},
      {90, 59, " spaced "},
      {1, 1, "\"quoted\""},
      {1, 1, "'"},
      {1, 1, "a\tb\rc"},
      {1, 1, cp1251::fromUtf8("Бд слов.txt")},
      // Windows-1251 "Г©.txt", whose bytes are also valid UTF-8.
      {1, 1, "\xC3\xA9.txt"},
      {1, 1, std::string(2047, 'z')},
      {1, 1, std::string(2046, 'z') + " "},
  };
  // The second file holds a Words_File in [Other] as well, so a save or load that took the wrong
  // section would show.
  for (const std::string before :
       {"", "; c\r\n[Other]\r\nWords_File=x\r\n[Dravik]\r\nWords_File=y\r\n"}) {
    for (const DrillSettings& s : held) {
      SCOPED_TRACE(s.WordsFile);
      const std::optional<std::string> saved = settings::saveToBytes(s, before);
      ASSERT_TRUE(saved);
      DrillSettings loaded = stale();
      settings::loadFromBytes(loaded, *saved);
      expectSame(loaded, s);
    }
  }
}

// A LF ends a line in every kind of file, and quotes can't hold it: written out, this name would
// end at "a" and start a section header of its own. The save gives nullopt rather than part of the
// text.
TEST(SettingsSave, LineFeedInWordsFileIsNotWritten) {
  EXPECT_EQ(settings::saveToBytes({2, 0, "a\n[Dravik]"}, ""), std::nullopt);
}

// In a file of CR line ends a CR ends a line too, so it cannot be in a value.
TEST(SettingsSave, CrInWordsFileOnlyWhereItIsNoLineEnd) {
  // An empty file gets CRLF ends and the second one has them already, so a lone CR is plain text
  // in both. The third has CR ends only, where "a\rb" would break into two lines.
  const struct {
    const char* file;
    bool written;
  } cases[] = {
      {"", true}, {"[Dravik]\r\nWords_File=x\r\n", true}, {"[Dravik]\rWords_File=x\r", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<std::string> saved = settings::saveToBytes({2, 0, "a\rb"}, c.file);
    ASSERT_EQ(saved.has_value(), c.written);
    if (!saved) continue;
    // Fresh settings will do here, as "a\rb" is not the default name and can only have come from
    // the load.
    DrillSettings loaded;
    settings::loadFromBytes(loaded, *saved);
    EXPECT_EQ(loaded.WordsFile, "a\rb");
  }
}

// ---------------------------------------------------------------------------
// The file on disk.

TEST_F(SettingsFolder, NoFileGivesDefaultsAndSaveCreatesIt) {
  DrillSettings s = stale();
  settings::load(s, ini_);
  // The empty braces stand for a default DrillSettings, which ties the struct's own defaults to
  // those a load gives.
  expectSame(s, {});
  ASSERT_TRUE(settings::save(s, ini_));
  EXPECT_EQ(readIni(), kDefaultsFile);
  // The folder must hold the one file and nothing else, so a temporary file left behind by the
  // save would fail this.
  EXPECT_EQ(names(), std::vector<std::string>{"brisklet.ini"});
}

}  // namespace
