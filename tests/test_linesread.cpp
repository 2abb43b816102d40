// The lines file's reading on POSIX: sparse and growing files, pipes,
// sockets and files of /proc, FIFOs and devices, the errno values and
// their codes, unreadable files, the open-file limit, descriptors closed
// on every path, and the memory a load keeps and gives back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "drill/ioerror.h"
#include "drill/lines.h"
#include "drill/linesfile.h"
#include "support/linesfixture.h"
#include "support/readlines.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::ActingControl;
using testing_support::Entries;
using testing_support::entriesOf;
using testing_support::LinesFolder;
using testing_support::sorted;
using testing_support::win1251;

namespace {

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

}  // namespace
