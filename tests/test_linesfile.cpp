// The lines file: reading, parsing, the shuffle, cancelling a load, and
// the errors a user sees, on every system; test_linesread.cpp has what
// only POSIX has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/shuffledraws.h"
#include "drill/cp1251.h"
#include "drill/errortext.h"
#include "drill/lines.h"
#include "drill/linesfile.h"
#include "drill/shuffle.h"
#include "support/linesfixture.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::ActingControl;
using testing_support::Entries;
using testing_support::entriesOf;
using testing_support::LinesFolder;
using testing_support::sorted;
using testing_support::utf8Path;
using testing_support::win1251;

namespace {

Entries parse(const std::string& bytes) {
  drill::LineList lines;
  drill::parseLines(bytes, lines);
  return entriesOf(lines);
}

Entries shuffled(Entries in, uint64_t seed) {
  drill::LineList lines;
  for (const std::string& e : in) lines.Add(e);
  drill::shuffleLines(lines, seed);
  return entriesOf(lines);
}

// --- The file's format -------------------------------------------------

struct FormatCase {
  std::string name;
  std::string bytes;
  Entries entries;
};
// Names the row in test listings instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const std::string kZ = "\x1A";  // Ctrl+Z

std::vector<FormatCase> formatCases() {
  const std::string x63(63, 'x');
  // clang-format off
  return {
      {"ThreeLinesCrLf", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
      {"ThreeLinesWithoutFinalEnd", "a\r\nb\r\nc", {"a", "b", "c"}},
      {"CrLfCrLfGivesOneTrailingEmpty", "a\r\n\r\n", {"a", ""}},
      {"BareLf", "a\nb\nc\n", {"a", "b", "c"}},
      {"MixedLineEnds", "a\nb\r\nc", {"a", "b", "c"}},
      {"LoneCrDroppedLineGoesOn", "ab\rcd\n", {"abcd"}},
      {"LoneCrsEverywhere", "\ra\r\rb\r\r\nc\r", {"ab", "c"}},
      {"OnlyACr", "\r", {""}},
      {"EmptyFile", "", {}},
      {"OnlyALineEnd", "\r\n", {""}},
      {"BlankLinesKept", "a\n\n\r\nb", {"a", "", "", "b"}},
      {"LineOf300", std::string(300, 'q') + "\r\nz", {std::string(300, 'q'), "z"}},
      {"CtrlZAfterFinalCrLf", "a\r\nb\r\n" + kZ, {"a", "b"}},
      {"CtrlZFirstByte", kZ + "abc\r\n", {}},
      {"CtrlZAtLineStartEndsFile", "a\n" + kZ + "b\nc\n", {"a"}},
      {"CtrlZInsideLineSkipsRest", "ab" + kZ + "cd\r\nef\r\n", {"ab", "ef"}},
      {"CtrlZInsideThenCtrlZEndsFile", "ab" + kZ + "cd" + kZ + "ef\r\ngh", {"ab"}},
      {"CtrlZInsideLastLine", "ab" + kZ + "cd", {"ab"}},
      {"CtrlZInsideSkipsCrs", "ab" + kZ + "c\rd\r\nef", {"ab", "ef"}},
      {"CtrlZInsideThenCtrlZAtLineStart", "a" + kZ + "x\n" + kZ + "b", {"a"}},
      {"CtrlZAfterLoneCrIsInsideLine", "\r" + kZ + "x\ny", {"", "y"}},
      {"LoneCrThenCtrlZ", "a\rb" + kZ + "c\nd", {"ab", "d"}},
      {"SpacesAndTabsKept", " a \t\r\n\t", {" a \t", "\t"}},
      {"NulKept", "a\0b\n"s, {"a\0b"s}},
      {"CrLfAcrossBlockEdge", x63 + "\r\ny", {x63, "y"}},
      {"LoneCrAtBlockEdge", x63 + "\ry\n", {x63 + "y"}},
      {"CtrlZAtBlockEdge", x63 + "\n" + kZ + "y", {x63}},
      {"LoneCrsInLongLine", x63 + "\r" + x63 + "\r" + x63 + "\r\nz", {x63 + x63 + x63, "z"}},
      {"CtrlZSkipsLongRest", "ab" + kZ + x63 + x63 + "\r\n" + x63, {"ab", x63}},
      {"CtrlZLineAfterLoneCr", "a\rb\n" + kZ + "c\n", {"ab"}},
      {"CrLfAfterLoneCrLine", "a\rb\r\n" + x63 + "\r\nc", {"ab", x63, "c"}},
      {"Cp1251ByteForByte", win1251("привет\r\nмир\r\n"), {win1251("привет"), win1251("мир")}},
      {"BomKeptInCp1251File", "\xEF\xBB\xBF" + win1251("при\r\nвет"), {"\xEF\xBB\xBF" + win1251("при"), win1251("вет")}},
      {"Utf8ConvertedBomDropped", "\xEF\xBB\xBFпривет\r\nмир", {win1251("привет"), win1251("мир")}},
      {"Utf8UnmappableBecomesQuestionMark", "日本\n€✓", {"??", "\x88?"}},
      {"Utf8BomBeforeAscii", "\xEF\xBB\xBF" "abc\n", {"abc"}},
      {"Utf8WithCtrlZ", "при" + kZ + "вет\nмир", {win1251("при"), win1251("мир")}},
      // Its Windows-1251 bytes D0 9F are valid UTF-8 again: converted once only.
      {"Utf8ConvertedOnce", "Рџ\n", {"\xD0\x9F"}},
  };
  // clang-format on
}

class LinesFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LinesFormat, Parse) { EXPECT_EQ(parse(GetParam().bytes), GetParam().entries); }

// loadLines shuffles the entries it read exactly as shuffleLines does.
TEST_P(LinesFormat, LoadIsReadThenShuffle) {
  const LinesFolder folder;
  const std::string name = folder.write("words.txt", GetParam().bytes);
  for (const uint64_t seed : {1u, 2u, 77u}) {
    drill::LineList lines;
    drill::loadLines(lines, folder.path(), name, seed);
    EXPECT_EQ(entriesOf(lines), shuffled(GetParam().entries, seed)) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinesFormat, ::testing::ValuesIn(formatCases()),
                         [](const auto& row) { return row.param.name; });

TEST(LinesLoad, BigFileIsReadThenShuffle) {
  std::string bytes;
  Entries entries;
  for (int i = 0; i < 100000; ++i) {
    entries.push_back(win1251("строка ") + std::to_string(i * 7919 % 100003));
    bytes += entries.back() + (i % 3 ? "\r\n" : "\n");
  }
  const LinesFolder folder;
  drill::LineList lines;
  drill::loadLines(lines, folder.path(), folder.write("big.txt", bytes), 5);
  EXPECT_EQ(entriesOf(lines), shuffled(entries, 5));
}

// The room for the entries is estimated from the file's first 64 KiB; a
// file with far more lines after them grows it on the way.
TEST(LinesLoad, MoreLinesThanTheFirstPartSuggests) {
  std::string bytes(70000, 'x');
  Entries entries{bytes};
  bytes += "\r\n";
  for (int i = 0; i < 50000; ++i) {
    entries.push_back(i % 5 ? std::to_string(i) + "l" : "");
    bytes += entries.back() + (i % 2 ? "\r\n" : "\n");
  }
  EXPECT_EQ(parse(bytes), entries);
}

// A UTF-8 file is converted where it lies, a part at a time; the parts'
// edges fall between characters.
TEST(LinesLoad, BigUtf8FileConvertedWhole) {
  std::string bytes = "\xEF\xBB\xBF";
  Entries entries;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = std::to_string(i) + " ёлка" + (i % 7 ? " щ" : " €✓");
    entries.push_back(win1251(line));
    bytes += line + (i % 2 ? "\r\n" : "\n");
  }
  ASSERT_GT(bytes.size(), 3u * 64 * 1024);
  EXPECT_EQ(parse(bytes), entries);
}

struct CancelCase {
  const char* name;
  drill::LoadControl::Step step;
  int nth;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
class LinesCancel : public ::testing::TestWithParam<CancelCase> {};

// A load stopped at any point leaves the list as it was before the load,
// gives back the memory the load took, and the list loads again after it.
// 70 MiB of short lines: two reads, a parse with reports inside its loop
// (after those of the look for UTF-8), and a shuffle with one inside.
const std::string& cancelFile() {
  static const std::string bytes = [] {
    std::string b;
    for (int i = 0; b.size() < 70 * 1024 * 1024; ++i) b += "line " + std::to_string(i) + "\r\n";
    return b;
  }();
  return bytes;
}

TEST_P(LinesCancel, LeavesTheListAsBefore) {
  constexpr size_t kMiB = 1024 * 1024;
  const LinesFolder folder;
  folder.write("big.txt", cancelFile());
  drill::LineList lines;
  lines.Add("before");
  ActingControl control(GetParam().step, GetParam().nth, [](ActingControl& c) { c.cancel(); });
  EXPECT_THROW(drill::loadLines(lines, folder.path(), "big.txt", 1, &control),
               drill::LoadCancelled);
  ASSERT_LT(lines.memoryUsed(), kMiB);
  EXPECT_EQ(entriesOf(lines), Entries{"before"});
  EXPECT_EQ(lines.chars(), 6u);
  EXPECT_EQ(control.steps.back(), GetParam().step);
  if (GetParam().nth > 1) {  // inside the step: on from where it began
    const auto first = std::find(control.steps.begin(), control.steps.end(), GetParam().step);
    EXPECT_GT(control.doneSoFar.back(), control.doneSoFar[size_t(first - control.steps.begin())]);
  }
  lines.Clear();
  drill::loadLines(lines, folder.path(), folder.write("small.txt", "a\nb\n"), 1);
  EXPECT_EQ(entriesOf(lines), (Entries{"b", "a"}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LinesCancel,
    ::testing::Values(CancelCase{"BeforeTheFirstRead", drill::LoadControl::Step::Reading, 1},
                      CancelCase{"BetweenReads", drill::LoadControl::Step::Reading, 2},
                      CancelCase{"BeforeTheParse", drill::LoadControl::Step::Parsing, 1},
                      CancelCase{"DuringTheParse", drill::LoadControl::Step::Parsing, 8},
                      CancelCase{"BeforeTheShuffle", drill::LoadControl::Step::Shuffling, 1},
                      CancelCase{"DuringTheShuffle", drill::LoadControl::Step::Shuffling, 2}),
    [](const auto& row) { return std::string(row.param.name); });

// --- Errors ----------------------------------------------------------------

TEST(LinesErrors, CodesAndTexts) {
  // clang-format off
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},      {3, "Invalid filename"},        {4, "Too many open files"},
      {5, "File access denied"},  {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {30, "I/O error 30"},       {32, "I/O error 32"},
  };
  // clang-format on
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(drill::ioErrorText(code), text);
    const drill::IoError e(code);
    EXPECT_EQ(e.code(), code);
    EXPECT_STREQ(e.what(), text);
  }
}

// The text of our own error needs no full stop from the error box.
TEST(LinesErrors, LongNameTextEndsAsShown) {
  const std::string text = "File name too long (more than 259 characters)";
  EXPECT_EQ(drill::errorBoxText(text), text);
  EXPECT_EQ(drill::errorBoxText(drill::ioErrorText(2)), "File not found.");
}

// The limit is on the program's own bytes: a Windows-1251 name within it
// opens even when its UTF-8 form is longer.
TEST(LinesLoad, LimitOnTheProgramsBytes) {
  const LinesFolder folder;
  const std::string& path = folder.path();
  // Exactly 259 bytes opens; the longer name is refused in the case table.
  const std::string exact(259 - path.size(), 'e');
  drill::LineList lines;
  drill::loadLines(lines, path, folder.write(exact, "ok\n"), 1);
  EXPECT_EQ(entriesOf(lines), Entries{"ok"});

  // Two folders of k letters "ю", 1 byte each in Windows-1251, 2 in UTF-8.
  const size_t k = (drill::kMaxFullName - path.size() - 7) / 2;
  std::string ru;
  for (size_t i = 0; i < k; ++i) ru += "ю";
  fs::create_directories(utf8Path(path + ru + "/" + ru));
  std::ofstream(utf8Path(path + ru + "/" + ru + "/w.txt"), std::ios::binary) << "deep\n";
  const std::string name = win1251(ru) + "/" + win1251(ru) + "/w.txt";
  ASSERT_LE(path.size() + name.size(), drill::kMaxFullName);
  ASSERT_GT(path.size() + cp1251::toUtf8(name).size(), drill::kMaxFullName);
  lines.Clear();
  drill::loadLines(lines, path, name, 1);
  EXPECT_EQ(entriesOf(lines), Entries{"deep"});
}

// The folder comes as the file system's UTF-8; the limit counts it as the
// program holds names, one byte a character.
TEST(LinesLoad, LimitCountsTheFolderInProgramsBytes) {
  const LinesFolder folder;
  std::string ru;  // 2 bytes a letter in UTF-8, 1 as the program holds it
  for (int i = 0; i < 70; ++i) ru += "я";
  const std::string where = folder.path() + ru + "/";
  fs::create_directory(utf8Path(where));
  const size_t held = folder.path().size() + 70 + 1;
  ASSERT_LT(held, drill::kMaxFullName - 10) << "temporary folder too deep";
  const std::string longest(drill::kMaxFullName - held, 'n');
  std::ofstream(utf8Path(where + longest), std::ios::binary) << "ok\n";
  std::ofstream(utf8Path(where + longest + "x"), std::ios::binary) << "ok\n";
  ASSERT_GT(where.size() + longest.size(), drill::kMaxFullName);

  drill::LineList lines;
  drill::loadLines(lines, where, longest, 1);
  EXPECT_EQ(entriesOf(lines), Entries{"ok"});
  lines.Clear();
  try {
    drill::loadLines(lines, where, longest + "x", 1);
    ADD_FAILURE() << "a name one byte too long loaded";
  } catch (const drill::IoError& e) {
    EXPECT_EQ(e.code(), 3);
    EXPECT_STREQ(e.what(), "File name too long (more than 259 characters)");
  }
}

TEST(LinesLoad, CyrillicNameOpensUtf8NamedFile) {
  const LinesFolder folder;
  fs::create_directory(utf8Path(folder.path() + "папка"));
  std::ofstream(utf8Path(folder.path() + "папка/слова.txt"), std::ios::binary)
      << win1251("да\r\nнет\r\n");
  drill::LineList lines;
  drill::loadLines(lines, folder.path() + "папка/", win1251("слова.txt"), 3);
  EXPECT_EQ(sorted(entriesOf(lines)), sorted({win1251("да"), win1251("нет")}));
}

// --- The line list ---------------------------------------------------------

// One buffer is kept from load to load: what a later load writes over must
// not show through a copy, nor stay in the new entries.
TEST(LineList, CopiesAndReuse) {
  drill::LineList lines;
  drill::parseLines("one\r\ntwo\r\n\r\nthree", lines);
  const drill::LineList copy = lines;
  lines.Clear();
  drill::parseLines("4\n5\n", lines);
  EXPECT_EQ(entriesOf(lines), (Entries{"4", "5"}));
  EXPECT_EQ(lines.chars(), 2u);
  EXPECT_EQ(entriesOf(copy), (Entries{"one", "two", "", "three"}));
  EXPECT_EQ(copy.chars(), 11u);

  drill::LineList moved = std::move(lines);
  EXPECT_EQ(entriesOf(moved), (Entries{"4", "5"}));
  moved = copy;
  moved.Add("a\rb\r");  // an entry added by hand may hold a CR
  EXPECT_EQ(entriesOf(moved), (Entries{"one", "two", "", "three", "a\rb\r"}));
  EXPECT_EQ(moved.chars(), 15u);
}

// --- The shuffle -----------------------------------------------------------

TEST(LinesShuffle, TwoLinesAlwaysSwap) {
  for (uint64_t seed = 0; seed < 200; ++seed)
    EXPECT_EQ(shuffled({"a", "b"}, seed), (Entries{"b", "a"})) << seed;
  const LinesFolder folder;
  const std::string name = folder.write("two.txt", "a\r\nb\r\n");
  for (uint64_t seed = 0; seed < 20; ++seed) {
    drill::LineList lines;
    drill::loadLines(lines, folder.path(), name, seed);
    EXPECT_EQ(entriesOf(lines), (Entries{"b", "a"})) << seed;
  }
}

TEST(LinesShuffle, NoneAndOne) {
  EXPECT_EQ(shuffled({}, 1), Entries{});
  EXPECT_EQ(shuffled({"a"}, 1), Entries{"a"});
}

TEST(LinesShuffle, LastLineNeverLast) {
  for (const size_t n : {2u, 3u, 4u, 7u, 50u}) {
    Entries in;
    for (size_t i = 0; i < n; ++i) in.push_back(std::to_string(i));
    for (uint64_t seed = 0; seed < 300; ++seed) {
      const Entries out = shuffled(in, seed);
      EXPECT_NE(out.back(), in.back()) << n << " lines, seed " << seed;
      EXPECT_EQ(sorted(out), sorted(in));
    }
  }
}

// Every order the fixed exchanges can give comes out as often as the
// uniform draws from 0 .. N-2 make it; no other order ever comes out.
TEST(LinesShuffle, OrdersFollowTheDraws) {
  for (const size_t n : {3u, 4u}) {
    Entries in;
    for (size_t i = 0; i < n; ++i) in.push_back(std::string(1, static_cast<char>('a' + i)));
    std::map<Entries, double> expected;
    size_t paths = 1;
    for (size_t i = 0; i < n; ++i) paths *= n - 1;
    for (size_t path = 0; path < paths; ++path) {
      Entries e = in;
      size_t draws = path;
      for (size_t i = 0; i < n; ++i, draws /= n - 1) std::swap(e[i], e[draws % (n - 1)]);
      expected[e] += 1.0 / static_cast<double>(paths);
    }
    constexpr int kRuns = 40000;
    std::map<Entries, int> seen;
    for (uint64_t seed = 0; seed < kRuns; ++seed) ++seen[shuffled(in, seed)];
    for (const auto& [order, count] : seen) {
      ASSERT_TRUE(expected.count(order)) << "an order the exchanges cannot give";
      const double p = expected[order];
      EXPECT_NEAR(count, p * kRuns, 6 * std::sqrt(p * kRuns) + 1) << n << " lines";
    }
    EXPECT_EQ(seen.size(), expected.size()) << n << " lines";
  }
}

TEST(LinesShuffle, SeedFixesTheOrder) {
  Entries in;
  for (int i = 0; i < 10; ++i) in.push_back(std::to_string(i));
  EXPECT_EQ(shuffled(in, 42), shuffled(in, 42));
  EXPECT_NE(shuffled(in, 1), shuffled(in, 2));

  const LinesFolder folder;
  const std::string name = folder.write("ten.txt", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  drill::LineList first, second;
  drill::loadLines(first, folder.path(), name, 1);
  drill::loadLines(second, folder.path(), name, 2);
  EXPECT_NE(entriesOf(first), entriesOf(second));
  EXPECT_EQ(sorted(entriesOf(first)), sorted(entriesOf(second)));
}

// The order a seed gives is the program's own and never changes: the same
// draws, made in the same order, exchanged in the same order. Sizes below,
// at and past the draws made ahead, and past the first progress report.
TEST(LinesShuffle, SeedGivesTheSameOrderAsEver) {
  std::vector<uint32_t> ten(10);
  for (uint32_t i = 0; i < 10; ++i) ten[i] = i;
  drill::shuffleStarts(ten.data(), ten.size(), 42, nullptr);
  EXPECT_EQ(ten, (std::vector<uint32_t>{0, 3, 6, 8, 1, 9, 4, 7, 5, 2}));

  struct Pinned {
    size_t n;
    uint64_t seed;
    uint64_t hash;  // FNV-1a of the shuffled starts' bytes, little-endian
  };
  const Pinned pinned[] = {{1, 7, 0x4d25767f9dce13f5ull},      {2, 8, 0x89cd31291d2aefa4ull},
                           {3, 1, 0x9d19bb4bd820c026ull},      {64, 2, 0xe8e81ea15d329c85ull},
                           {65, 3, 0x75299849eb69d7c5ull},     {100, 9, 0x20257601c099a185ull},
                           {127, 10, 0xc7914725ff2fb9aaull},   {128, 11, 0x723f94e942a24ae5ull},
                           {129, 12, 0xff7651cd408fa685ull},   {255, 16, 0x3d456e20b172995aull},
                           {256, 17, 0x373cac832b88b485ull},   {257, 13, 0x505fb7e9f7ade08aull},
                           {513, 18, 0x5ed6ff2f7779ac5bull},   {1000, 4, 0xcac2094e754bfd69ull},
                           {100003, 5, 0x9fa936bfbe6231cdull}, {1000000, 14, 0xf1badee98b3bd49dull},
                           {4200000, 6, 0x0a73216d1a5cbba5ull}};
  for (const Pinned& p : pinned) {
    std::vector<uint32_t> starts(p.n);
    for (size_t i = 0; i < p.n; ++i) starts[i] = static_cast<uint32_t>(i);
    drill::shuffleStarts(starts.data(), p.n, p.seed, nullptr);
    uint64_t hash = 14695981039346656037ull;
    for (const uint32_t start : starts)
      for (int byte = 0; byte < 4; ++byte)
        hash = (hash ^ ((start >> (8 * byte)) & 0xFF)) * 1099511628211ull;
    EXPECT_EQ(hash, p.hash) << p.n << " entries, seed " << p.seed;
  }
}

// The draws the benchmark times the exchanges with are the shuffle's own:
// exchanging entry i with draw i, in order, gives the shuffle's order.
TEST(LinesShuffle, DrawsGiveTheShufflesOrder) {
  for (const size_t n : {1u, 2u, 65u, 129u, 257u, 513u, 100003u}) {
    std::vector<uint32_t> draws(n), exchanged(n), shuffled(n);
    for (size_t i = 0; i < n; ++i) exchanged[i] = shuffled[i] = static_cast<uint32_t>(i);
    bench::shuffleDraws(draws.data(), n, 9);
    for (size_t i = 0; i < n; ++i) std::swap(exchanged[i], exchanged[draws[i]]);
    drill::shuffleStarts(shuffled.data(), n, 9, nullptr);
    EXPECT_EQ(exchanged, shuffled) << n << " entries";
  }
}

TEST(LinesShuffle, ClockSeedNewEachCall) {
  const uint64_t a = drill::clockSeed();
  const uint64_t b = drill::clockSeed();
  EXPECT_NE(a, b);
}

}  // namespace
