// The lines file: reading, parsing, the shuffle, cancelling a load, and
// the errors a user sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "support/readlines.h"
#include "support/tempfolder.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using Entries = std::vector<std::string>;

namespace {

// A fresh folder for one test, removed afterwards; its name ends in '/', as
// the lines file's folder is given.
class LinesFolder {
 public:
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + name, std::ios::binary) << bytes;
    return name;
  }

 private:
  const testing_support::TempFolder made_{"brisklet-lines"};
  const std::string path_ = made_.slashed();
};

std::string win1251(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

Entries entriesOf(const drill::LineList& lines) {
  Entries out;
  for (size_t i = 0; i < lines.Count(); ++i) out.emplace_back(lines[i]);
  return out;
}

Entries sorted(Entries e) {
  std::sort(e.begin(), e.end());
  return e;
}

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

// Offsets are 32-bit: a file of 4 GiB fails for want of memory, as it did
// in the 32-bit program, before a byte is read.
TEST(LinesLoad, FileOf4GiBIsOutOfMemory) {
  const LinesFolder folder;
  const int fd = ::open((folder.path() + "huge.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const bool sparse = ::ftruncate(fd, off_t{1} << 32) == 0;
  ::close(fd);
  if (!sparse) GTEST_SKIP() << "this file system holds no sparse file of 4 GiB";
  drill::LineList lines;
  EXPECT_THROW(drill::loadLines(lines, folder.path(), "huge.txt", 1), std::bad_alloc);
  EXPECT_EQ(lines.Count(), 0u);
}

// A control that acts at the `nth` report of `step` (counted from 1; 0:
// at the last one), on the load's own thread.
class ActingControl : public drill::LoadControl {
 public:
  using Step = drill::LoadControl::Step;
  ActingControl(Step step, int nth, std::function<void(ActingControl&)> act)
      : step_(step), nth_(nth), act_(std::move(act)) {}
  std::vector<Step> steps;        // every report, in order
  std::vector<double> doneSoFar;  // done() at each report

 protected:
  void reached(Step step) override {
    steps.push_back(step);
    doneSoFar.push_back(done());
    if (step == step_ && ++seen_ == nth_) act_(*this);
  }

 private:
  Step step_;
  int nth_, seen_ = 0;
  std::function<void(ActingControl&)> act_;
};

// Appends `bytes` to the file at `path`, and grows it (sparse) to `size`
// bytes when that is more.
void grow(const std::string& path, const std::string& bytes, off_t size = 0) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  struct stat st;
  ASSERT_EQ(::fstat(fd, &st), 0);
  if (size > st.st_size) {
    EXPECT_EQ(::ftruncate(fd, size), 0);
  }
  ::close(fd);
}

// A file that grows while it loads (a log, a download) loads as it was when
// opened: what is written meanwhile, even a gigabyte of it, is not read.
TEST(LinesLoad, GrowingFileLoadsWhatItHeldWhenOpened) {
  const LinesFolder folder;
  const std::string name = folder.write("grow.txt", "a\r\nb\r\nc");
  ActingControl grows(ActingControl::Step::Reading, 1, [&](ActingControl&) {
    grow(folder.path() + name, "d\r\ne\r\n", off_t{1} << 30);
  });
  drill::LineList lines;
  drill::loadLines(lines, folder.path(), name, 3, &grows);
  ASSERT_LT(lines.memoryUsed(), size_t{1} << 20);  // before the entries are printed
  EXPECT_EQ(sorted(entriesOf(lines)), (Entries{"a", "b", "c"}));
  EXPECT_EQ(lines.chars(), 3u);
}

// A sparse file of 3 GiB: one entry of NULs, past 2^31 bytes, and the line
// after it. The shown part of the NUL entry is found at once, the memory is
// the file's, and the progress runs through the steps in order up to 1.
TEST(LinesLoad, SparseFileOf3GiB) {
  constexpr uint64_t kSize = uint64_t{3} << 30;
  const LinesFolder folder;
  const std::string name = folder.write("sparse.txt", "");
  grow(folder.path() + name, "", static_cast<off_t>(kSize));
  grow(folder.path() + name, "\nlast");
  ActingControl control(ActingControl::Step::Opening, 1, [](ActingControl&) {});
  drill::LineList lines;
  drill::loadLines(lines, folder.path(), name, 1, &control);
  ASSERT_EQ(lines.Count(), 2u);
  EXPECT_TRUE(lines[0] == "last");  // two lines always load as b, a (no print of 3 GiB)
  const std::string_view nuls = lines[1];
  EXPECT_EQ(nuls.size(), kSize);
  for (const uint64_t at : {uint64_t{0}, uint64_t{1} << 31, kSize - 1}) EXPECT_EQ(nuls[at], '\0');
  EXPECT_EQ(lines.upTo(1, '\0'), "");
  EXPECT_EQ(lines.upTo(0, '\0'), "last");
  EXPECT_EQ(lines.chars(), kSize + 4);
  EXPECT_LT(lines.memoryUsed(), kSize + (uint64_t{8} << 20));
  EXPECT_EQ(control.fileBytes(), kSize + 5);
  EXPECT_TRUE(std::is_sorted(control.steps.begin(), control.steps.end()));
  EXPECT_TRUE(std::is_sorted(control.doneSoFar.begin(), control.doneSoFar.end()));
  EXPECT_GT(std::count(control.steps.begin(), control.steps.end(), ActingControl::Step::Reading),
            10);
  EXPECT_GT(std::count(control.steps.begin(), control.steps.end(), ActingControl::Step::Parsing),
            10);
  EXPECT_EQ(control.done(), 1.0);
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

TEST(LinesRead, PipeLongerThanFirstBuffer) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string bytes;
  Entries entries;
  for (int i = 0; i < 30000; ++i) {
    entries.push_back("line " + std::to_string(i));
    bytes += entries.back() + "\n";
  }
  std::thread writer([&] {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t put = ::write(fds[1], bytes.data() + done, bytes.size() - done);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    ::close(fds[1]);
  });
  drill::LineList lines;
  testing_support::readLines(fds[0], lines);
  writer.join();
  ::close(fds[0]);
  EXPECT_EQ(entriesOf(lines), entries);
}

// A read that fails part-way keeps the complete lines read before it.
TEST(LinesRead, FailedReadKeepsCompleteLines) {
  int s[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  // Closing a socket that holds unread data resets the connection: its
  // peer reads what was sent, then fails with ECONNRESET.
  ASSERT_EQ(::write(s[0], "x", 1), 1);
  ASSERT_EQ(::write(s[1], "a\r\nb\nhalf", 9), 9);
  ::close(s[1]);
  drill::LineList lines;
  lines.Add("before");
  try {
    testing_support::readLines(s[0], lines);
    ADD_FAILURE() << "the read did not fail";
  } catch (const drill::IoError& e) {
    EXPECT_EQ(e.code(), drill::ioCodeFromErrno(ECONNRESET));
  }
  ::close(s[0]);
  EXPECT_EQ(entriesOf(lines), (Entries{"before", "a", "b"}));
}

// A regular file that reports no size, as those of /proc do, still has its
// text: it is read to its end, not taken as empty.
TEST(LinesRead, RegularFileOfNoSizeReadToItsEnd) {
  const int fd = ::open("/proc/sys/kernel/ostype", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  ASSERT_TRUE(S_ISREG(st.st_mode) && st.st_size == 0) << "a regular file of no size is wanted";
  drill::LineList lines;
  testing_support::readLines(fd, lines);
  ::close(fd);
  EXPECT_EQ(entriesOf(lines), Entries{"Linux"});
}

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

TEST(LinesErrors, ErrnoToWindowsCode) {
  const std::pair<int, int> cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5}, {EPERM, 5},   {EISDIR, 5},       {ENXIO, 5}, {EIO, 30},   {ECONNRESET, 31},
  };
  for (const auto& [err, code] : cases) EXPECT_EQ(drill::ioCodeFromErrno(err), code) << err;
}

struct ErrorCase {
  std::string name;
  // Prepares the folder; gives the folder and the file name to load.
  std::function<std::pair<std::string, std::string>(const LinesFolder&)> setUp;
  int code;
  std::string text;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

std::vector<ErrorCase> errorCases() {
  using Where = std::pair<std::string, std::string>;
  // clang-format off
  return {
      {"MissingFile", [](const LinesFolder& f) { return Where{f.path(), "missing.txt"}; }, 2,
       "File not found"},
      {"MissingFolder", [](const LinesFolder& f) { return Where{f.path(), "nosuch/words.txt"}; }, 3,
       "Invalid filename"},
      {"FileAsFolder",
       [](const LinesFolder& f) { return Where{f.path(), f.write("words.txt", "a") + "/b.txt"}; }, 3,
       "Invalid filename"},
      {"Folder",
       [](const LinesFolder& f) {
         fs::create_directory(f.path() + "sub");
         return Where{f.path(), "sub"};
       },
       5, "File access denied"},
      {"EmptyNameIsTheFolder", [](const LinesFolder& f) { return Where{f.path(), ""}; }, 5,
       "File access denied"},
      {"Device", [](const LinesFolder&) { return Where{"/dev/", "null"}; }, 5, "File access denied"},
      {"NameOver259",  // refused though the file is there
       [](const LinesFolder& f) {
         return Where{f.path(), f.write(std::string(260 - f.path().size(), 'n'), "a")};
       },
       3, "File name too long (more than 259 characters)"},
      {"NulInName", [](const LinesFolder& f) { return Where{f.path(), f.write("w", "a") + "\0x"s}; },
       3, "Invalid filename"},
  };
  // clang-format on
}

class LinesLoadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LinesLoadError, CodeAndText) {
  const LinesFolder folder;
  const auto [where, name] = GetParam().setUp(folder);
  drill::LineList lines;
  try {
    drill::loadLines(lines, where, name, 1);
    FAIL() << "loaded";
  } catch (const drill::IoError& e) {
    EXPECT_EQ(e.code(), GetParam().code);
    EXPECT_EQ(e.what(), GetParam().text);
  }
  EXPECT_EQ(lines.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinesLoadError, ::testing::ValuesIn(errorCases()),
                         [](const auto& row) { return row.param.name; });

// The text of our own error needs no full stop from the error box.
TEST(LinesErrors, LongNameTextEndsAsShown) {
  const std::string text = "File name too long (more than 259 characters)";
  EXPECT_EQ(drill::errorBoxText(text), text);
  EXPECT_EQ(drill::errorBoxText(drill::ioErrorText(2)), "File not found.");
}

// A FIFO without a writer would block an open for reading forever.
TEST(LinesLoad, FifoFailsAtOnce) {
  const LinesFolder folder;
  const std::string fifo = folder.path() + "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto load = std::async(std::launch::async, [&] {
    drill::LineList lines;
    try {
      drill::loadLines(lines, folder.path(), "pipe", 1);
    } catch (const drill::IoError& e) {
      return e.code();
    }
    return 0;
  });
  if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "Load blocked on a FIFO";
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go on
  }
  EXPECT_EQ(load.get(), 5);
}

TEST(LinesLoad, UnreadableFile) {
  const LinesFolder folder;
  folder.write("words.txt", "a\n");
  fs::permissions(folder.path() + "words.txt", fs::perms::none);
  // Root reads any file: the load runs as a user without that right.
  unprivileged::handOver(folder.path());
  unprivileged::run([&] {
    drill::LineList lines;
    try {
      drill::loadLines(lines, folder.path(), "words.txt", 1);
      FAIL() << "loaded";
    } catch (const drill::IoError& e) {
      EXPECT_EQ(e.code(), 5);
    }
  });
}

TEST(LinesLoad, TooManyOpenFiles) {
  const LinesFolder folder;
  folder.write("words.txt", "a\n");
  // UBSan's first check of an IoError's type needs a descriptor of its own.
  (void)drill::IoError(4).code();
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowestFree = ::dup(0);
  ::close(lowestFree);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(lowestFree);  // no new descriptor fits
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  int code = 0;
  try {
    drill::LineList lines;
    drill::loadLines(lines, folder.path(), "words.txt", 1);
  } catch (const drill::IoError& e) {
    code = e.code();
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(code, 4);
}

TEST(LinesLoad, ClosesTheFileOnEveryPath) {
  const LinesFolder folder;
  folder.write("words.txt", "a\r\nb\r\n");
  fs::create_directory(folder.path() + "sub");
  const std::string tooLong(300, 'n');
  const int before = ::dup(0);
  ::close(before);
  for (const std::string& name : {"words.txt"s, "missing.txt"s, "sub"s, tooLong}) {
    drill::LineList lines;
    try {
      drill::loadLines(lines, folder.path(), name, 1);
    } catch (const drill::IoError&) {
    }
  }
  const int after = ::dup(0);  // the lowest free descriptor: a leak would hold it
  ::close(after);
  EXPECT_EQ(after, before);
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
  fs::create_directories(path + ru + "/" + ru);
  std::ofstream(path + ru + "/" + ru + "/w.txt", std::ios::binary) << "deep\n";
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
  fs::create_directory(where);
  const size_t held = folder.path().size() + 70 + 1;
  ASSERT_LT(held, drill::kMaxFullName - 10) << "temporary folder too deep";
  const std::string longest(drill::kMaxFullName - held, 'n');
  std::ofstream(where + longest, std::ios::binary) << "ok\n";
  std::ofstream(where + longest + "x", std::ios::binary) << "ok\n";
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
  fs::create_directory(folder.path() + "папка");
  std::ofstream(folder.path() + "папка/слова.txt", std::ios::binary) << win1251("да\r\nнет\r\n");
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

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Pages the process has touched for the first time so far.
long pageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The list keeps its memory from one Start to the next, so that a second
// load of a file touches no fresh memory; a much smaller file after a big
// one gives the big one's memory back.
TEST(LinesLoad, MemoryKeptFromLoadToLoadGivenBackForSmallerFile) {
  constexpr size_t kMiB = 1024 * 1024;
  const LinesFolder folder;
  {
    std::string big;
    for (int i = 0; big.size() < 24 * kMiB; ++i)
      big += win1251("строка ") + std::to_string(i) + "\r\n";
    folder.write("big.txt", big);
  }
  folder.write("small.txt", "a\r\nb\r\n");
  drill::LineList lines;
  const size_t before = residentBytes();
  const long faultsBefore = pageFaults();
  drill::loadLines(lines, folder.path(), "big.txt", 1);
  const size_t first = residentBytes();
  const long firstFaults = pageFaults() - faultsBefore;
  EXPECT_GT(first, before + 24 * kMiB);
  lines.Clear();
  const long faultsBetween = pageFaults();
  drill::loadLines(lines, folder.path(), "big.txt", 2);
  const long secondFaults = pageFaults() - faultsBetween;
  EXPECT_LT(secondFaults * 4, firstFaults) << "the second load took fresh memory";
  EXPECT_LT(residentBytes(), first + kMiB);
  lines.Clear();
  drill::loadLines(lines, folder.path(), "small.txt", 3);
  EXPECT_EQ(entriesOf(lines), (Entries{"b", "a"}));
  EXPECT_LT(residentBytes(), before + 2 * kMiB);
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
  const Pinned pinned[] = {{3, 1, 0x9d19bb4bd820c026ull},      {64, 2, 0xe8e81ea15d329c85ull},
                           {65, 3, 0x75299849eb69d7c5ull},     {1000, 4, 0xcac2094e754bfd69ull},
                           {100003, 5, 0x9fa936bfbe6231cdull}, {4200000, 6, 0x0a73216d1a5cbba5ull}};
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
  for (const size_t n : {1u, 2u, 65u, 100003u}) {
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
