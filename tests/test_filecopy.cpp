// The copy of a lines file into the lines folder on POSIX: its progress and
// its stop, the new files that killed copies leave and the next copy
// removes, and the symbolic links in the lines folder, kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drill/descriptor.h"
#include "drill/syserror.h"
#include "settings/filecopy.h"
#include "support/endedprocess.h"
#include "support/tempfolder.h"

using testing_support::endedProcess;

namespace fs = std::filesystem;
using settings::CopyFailure;
using settings::CopyStage;

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

class FileCopy : public ::testing::Test {
 protected:
  const testing_support::TempFolder made_{"brisklet-filecopy"};
  const fs::path folder_ = made_.path();
  const fs::path from_ = folder_ / "elsewhere.txt";
  const fs::path to_ = folder_ / "lines.txt";

  void SetUp() override {
    // Three chunks and a bit: the copy reports between them.
    source_ = std::string(3 * kMiB + 5, 'a');
    for (size_t i = 0; i < source_.size(); i += 4096) source_[i] = char('0' + i % 10);
    write(from_, source_);
  }

  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in `folder`, sorted.
  static std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(folder))
      all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
  CopyFailure copy(const settings::CopyProgress& progress = {}) const {
    return settings::copyFileWhole(from_.string(), to_.string(), progress);
  }

  std::string source_;
};

TEST_F(FileCopy, TellsItsProgressUpToTheSync) {
  std::vector<std::pair<CopyStage, uint64_t>> told;
  const CopyFailure failure = copy([&](CopyStage stage, uint64_t copied, uint64_t total) {
    EXPECT_EQ(total, source_.size());
    told.emplace_back(stage, copied);
    return true;
  });
  EXPECT_EQ(failure.error, 0);
  EXPECT_FALSE(failure.cancelled);
  EXPECT_EQ(read(to_), source_);
  const std::vector<std::pair<CopyStage, uint64_t>> expected = {
      {CopyStage::Copying, 0},
      {CopyStage::Copying, kMiB},
      {CopyStage::Copying, 2 * kMiB},
      {CopyStage::Copying, 3 * kMiB},
      {CopyStage::Copying, source_.size()},
      {CopyStage::Syncing, source_.size()},
      {CopyStage::Syncing, source_.size()},
  };
  EXPECT_EQ(told, expected);
  EXPECT_EQ(names(folder_), (std::vector<std::string>{"elsewhere.txt", "lines.txt"}));
}

// A stop at any report leaves the lines folder as it was: the old file, or
// none, and no new file beside it.
struct StopCase {
  const char* name;
  int atReport;  // the report that stops it, from 0
  bool oldFile;
};

class StoppedCopy : public FileCopy, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedCopy, LeavesTheFolderAsItWas) {
  const StopCase& c = GetParam();
  if (c.oldFile) write(to_, "old\r\n");
  const std::vector<std::string> before = names(folder_);
  int reports = 0;
  bool tempSeen = false;
  const CopyFailure failure = copy([&](CopyStage, uint64_t, uint64_t) {
    tempSeen = tempSeen || names(folder_).size() > before.size();
    return reports++ < c.atReport;
  });
  EXPECT_TRUE(failure.cancelled);
  EXPECT_EQ(failure.error, 0);
  EXPECT_EQ(reports, c.atReport + 1);
  EXPECT_TRUE(tempSeen);  // the stop had a new file to remove
  EXPECT_EQ(names(folder_), before);
  if (c.oldFile) {
    EXPECT_EQ(read(to_), "old\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, StoppedCopy,
                         ::testing::Values(StopCase{"BeforeTheFirstChunk", 0, true},
                                           StopCase{"BetweenChunks", 2, true},
                                           StopCase{"BeforeTheSync", 5, true},
                                           StopCase{"AfterTheSync", 6, true},
                                           StopCase{"OfANewFile", 2, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// A copy killed part way leaves its new file; the next copy into that
// folder removes it, and so does a look at the folder.
TEST_F(FileCopy, TheNextCopyRemovesWhatAKilledOneLeft) {
  write(to_, "old\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  std::fflush(nullptr);
  const pid_t copier = ::fork();
  ASSERT_GE(copier, 0);
  if (copier == 0) {
    settings::copyFileWhole(from_.string(), to_.string(),
                            [&](CopyStage, uint64_t copied, uint64_t) {
                              if (copied >= kMiB) {
                                (void)::write(ready[1], "x", 1);
                                for (;;) ::pause();
                              }
                              return true;
                            });
    ::_exit(1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  // While it runs, its new file is left to it.
  settings::removeStaleCopies(made_.slashed());
  const std::vector<std::string> during = names(folder_);
  ASSERT_EQ(during.size(), 3u);
  const std::string temp = during.front();
  EXPECT_TRUE(temp.starts_with(".brisklet-copy-" + std::to_string(copier) + "-")) << temp;
  ::kill(copier, SIGKILL);
  ASSERT_EQ(::waitpid(copier, nullptr, 0), copier);
  EXPECT_EQ(read(to_), "old\r\n");
  EXPECT_EQ(names(folder_), during);

  EXPECT_EQ(copy().error, 0);
  EXPECT_EQ(read(to_), source_);
  EXPECT_EQ(names(folder_), (std::vector<std::string>{"elsewhere.txt", "lines.txt"}));
}

// Only what no copy will use goes: a copy's new file whose process has
// ended, unless it is locked (a copy on another machine sharing the
// folder), and an earlier version's untouched for a day.
TEST_F(FileCopy, RemovesOnlyStaleNewFiles) {
  const std::string ended = std::to_string(endedProcess());
  const std::string parent = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  const std::vector<std::string> stale = {
      ".brisklet-copy-" + ended + "-0",
      ".brisklet-copy-99999999999-3",  // no process has such an id
      ".brisklet-copy-0123456789abcdef",
  };
  const std::vector<std::string> kept = {
      ".brisklet-copy-" + ended + "-1",   // locked
      ".brisklet-copy-" + parent + "-0",  // its process runs
      ".brisklet-copy-" + own + "-0",     // this process's own
      ".brisklet-copy-fedcba9876543210",  // an earlier version's, written an hour ago
      ".brisklet-copy-notes",
      ".brisklet-123-4.tmp",  // the settings save's
  };
  for (const std::string& name : stale) write(folder_ / name, "part");
  for (const std::string& name : kept) write(folder_ / name, "part");
  const auto ago = [](std::chrono::hours hours) {
    return fs::file_time_type::clock::now() - hours;
  };
  fs::last_write_time(folder_ / ".brisklet-copy-0123456789abcdef", ago(std::chrono::hours(25)));
  fs::last_write_time(folder_ / ".brisklet-copy-fedcba9876543210", ago(std::chrono::hours(1)));
  const drill::Descriptor lock(
      ::open((folder_ / (".brisklet-copy-" + ended + "-1")).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(lock.get(), LOCK_EX), 0);
  // A folder, or a link, of such a name is no copy's.
  fs::create_directory(folder_ / (".brisklet-copy-" + ended + "-2"));
  fs::create_symlink("elsewhere.txt", folder_ / (".brisklet-copy-" + ended + "-3"));

  settings::removeStaleCopies(made_.slashed());
  std::vector<std::string> expected = kept;
  expected.push_back(".brisklet-copy-" + ended + "-2");
  expected.push_back(".brisklet-copy-" + ended + "-3");
  expected.push_back("elsewhere.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(folder_), expected);
}

// A symbolic link in the lines folder stays one: the copy goes where the
// chain of links ends, whether or not a file is there yet.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // name → where it points
  const char* written;                                     // where the bytes go
};

class LinkedCopy : public FileCopy, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedCopy, WritesWhereTheLinksEnd) {
  const LinkCase& c = GetParam();
  fs::create_directory(folder_ / "keep");
  write(folder_ / "keep" / "there.txt", "old\r\n");
  for (const auto& [name, target] : c.links) fs::create_symlink(target, folder_ / name);
  const std::vector<std::string> before = names(folder_);

  EXPECT_EQ(copy().error, 0);
  EXPECT_EQ(read(folder_ / c.written), source_);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(to_)));
  EXPECT_EQ(read(to_), source_);
  EXPECT_EQ(names(folder_), before);
  EXPECT_EQ(names(folder_ / "keep").size(), c.written == std::string("keep/there.txt") ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedCopy,
    ::testing::Values(LinkCase{"ToAFile", {{"lines.txt", "keep/there.txt"}}, "keep/there.txt"},
                      LinkCase{"Dangling", {{"lines.txt", "keep/gone.txt"}}, "keep/gone.txt"},
                      LinkCase{"DanglingChain",
                               {{"hop", "keep/gone.txt"}, {"lines.txt", "hop"}},
                               "keep/gone.txt"}),
    [](const auto& row) { return std::string(row.param.name); });

// A link that points into no folder, or round in a loop, fails without a
// file made anywhere, the link as it was.
TEST_F(FileCopy, ALinkThatLeadsNowhereFails) {
  struct Case {
    const char* target;
    drill::SystemError error;
  };
  for (const Case& c : {Case{"nofolder/gone.txt", drill::SystemError::Missing},
                        Case{"lines.txt", drill::SystemError::BadPath}}) {
    SCOPED_TRACE(c.target);
    fs::remove(to_);
    fs::create_symlink(c.target, to_);
    const CopyFailure failure = copy();
    EXPECT_NE(failure.error, 0);
    EXPECT_FALSE(failure.reading);
    EXPECT_EQ(drill::systemErrorOf(failure.error), c.error);
    EXPECT_EQ(fs::read_symlink(to_), c.target);
    EXPECT_EQ(names(folder_), (std::vector<std::string>{"elsewhere.txt", "lines.txt"}));
  }
}

}  // namespace
