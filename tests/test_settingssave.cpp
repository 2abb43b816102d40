// The settings file's save killed at each of its system calls, and run by
// several processes at once. Whatever way the save takes, a load afterwards
// finds the old file or the new one, whole, and the next save leaves no
// other file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "drill/drillsettings.h"
#include "settings/durablefile_posix.h"
#include "settings/settingsfile.h"
#include "support/settingsfixture.h"
#include "support/syscallkill.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using drill::DrillSettings;
using settings::detail::FileOps;

namespace {

// A file of the shape the reports had: the save makes it shorter,
// so a rewrite cut short leaves the old tail behind.
const std::string kOld =
    "[Dravik]\r\nTimeLimit_Min = 000007\r\nTimeLimit_Sec=0\r\nWords_File=words.txt\r\n"
    "[Other]\r\nkeep=1\r\n";
const DrillSettings kOldSettings{7, 0, "words.txt"};
const DrillSettings kNewSettings{3, 4, "w.txt"};

bool same(const DrillSettings& a, const DrillSettings& b) {
  return a.LimitMin == b.LimitMin && a.LimitSec == b.LimitSec && a.WordsFile == b.WordsFile;
}

std::optional<std::string> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file (not folder) in `folder` and below it.
std::vector<std::string> files(const fs::path& folder) {
  std::vector<std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (!entry.is_directory()) all.push_back(entry.path().lexically_relative(folder).string());
  std::sort(all.begin(), all.end());
  return all;
}

// The settings file's folders, both the test user's; other.ini, beside the
// settings file, is the name a hard link to it takes.
class SettingsSaveOnDisk : public testing_support::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    unprivileged::handOver(folder_);
    unprivileged::handOver(cache_);
  }
  void empty(const fs::path& folder) const {
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  }

  const std::string other_ = (folder_ / "other.ini").string();
};

// The shapes of file that take each way of saving.
struct Shape {
  const char* name;
  bool exists = true;
  bool hardLinked = false;      // another name: written in place
  bool readOnlyFolder = false;  // a writable file in a folder that is not: in place
  bool groupShared = false;     // another user's file, saved by a member of its group
  bool inPlace = false;
  std::function<void(FileOps&)> inject = [](FileOps&) {};
};

// Writes of at most a few bytes, so that a kill can land inside the text.
void shortWrites(FileOps& ops) {
  ops.write = [](int fd, const void* data, size_t size) {
    return ::write(fd, data, std::min<size_t>(size, 16));
  };
}

class SettingsSaveKilled : public SettingsSaveOnDisk {
 protected:
  void prepare(const Shape& c) const {
    empty(folder_);
    empty(cache_);
    if (!c.exists) return;
    std::ofstream(ini_, std::ios::binary) << kOld;
    if (c.hardLinked) fs::create_hard_link(ini_, other_);
    if (c.readOnlyFolder) {
      ::chmod(ini_.c_str(), 0666);
      ::chmod(folder_.c_str(), 0555);
    }
    if (c.groupShared) {
      ::chown(ini_.c_str(), unprivileged::kUid - 1, unprivileged::kGid);
      ::chmod(ini_.c_str(), 0660);
    }
  }
  static bool byUser(const Shape& c) { return c.readOnlyFolder || c.groupShared; }
  // Runs `body` as the user the shape's file is saved by.
  static void asSaver(const Shape& c, const std::function<void()>& body) {
    if (byUser(c))
      unprivileged::run(body);
    else
      body();
  }
  static syscallkill::Result killSave(const Shape& c, int nth, const std::string& path) {
    return syscallkill::run(
        nth,
        [&] {
          FileOps ops;
          c.inject(ops);
          settings::detail::saveWith(kNewSettings, path, ops);
        },
        byUser(c));
  }
  // Kills a save of kNewSettings at the first call that leaves the file
  // part written, its copy of the old bytes on the disk; false when no call
  // does.
  bool killPartWay(const Shape& c) const {
    const std::string newBytes = *settings::saveToBytes(kNewSettings, kOld);
    for (int n = 1; n < 200; ++n) {
      prepare(c);
      if (!killSave(c, n, ini_).killed) break;
      const std::optional<std::string> now = contents(ini_);
      if (now != kOld && now != newBytes) return true;
    }
    return false;
  }
  // The names a shape's file has in its folder.
  static std::vector<std::string> namesOf(const Shape& c) {
    return c.hardLinked ? std::vector<std::string>{"brisklet.ini", "other.ini"}
                        : std::vector<std::string>{"brisklet.ini"};
  }
  // A load gives the old settings or the new and leaves the file whole;
  // a file written in place keeps its names.
  void expectWholeAfterLoad(const Shape& c, const std::string& newBytes,
                            const struct stat& before) const {
    asSaver(c, [&] {
      DrillSettings s{77, 77, "stale"};
      settings::load(s, ini_);
      const DrillSettings was = c.exists ? kOldSettings : DrillSettings{};
      EXPECT_TRUE(same(s, was) || same(s, kNewSettings))
          << s.LimitMin << ' ' << s.LimitSec << ' ' << s.WordsFile;
    });
    const std::optional<std::string> now = contents(ini_);
    const std::optional<std::string> was = c.exists ? std::optional(kOld) : std::nullopt;
    EXPECT_TRUE(now == was || now == newBytes) << (now ? *now : "(no file)");
    if (c.exists && c.inPlace) {
      struct stat after {};
      ASSERT_EQ(::stat(ini_.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_nlink, before.st_nlink);
    }
  }
};

TEST_F(SettingsSaveKilled, AtEveryCallOfEveryWayTheFileStaysWhole) {
  const Shape shapes[] = {
      {.name = "Replaced"},
      {.name = "ReplacedShortWrites", .inject = shortWrites},
      {.name = "Created", .exists = false},
      {.name = "HardLinked", .hardLinked = true, .inPlace = true},
      {.name = "HardLinkedShortWrites", .hardLinked = true, .inPlace = true, .inject = shortWrites},
      {.name = "ModeNotKept",
       .inPlace = true,
       .inject = [](FileOps& ops) { ops.chmod = [](int, mode_t) { return errno = EPERM, -1; }; }},
      {.name = "ReadOnlyFolder", .readOnlyFolder = true, .inPlace = true},
      // Only root can make a file another user's.
      {.name = "GroupShared", .groupShared = true, .inPlace = true},
  };
  for (const Shape& c : shapes) {
    if (c.groupShared && !unprivileged::asRoot()) continue;
    SCOPED_TRACE(c.name);
    const std::string newBytes = *settings::saveToBytes(kNewSettings, c.exists ? kOld : "");
    const std::vector<std::string> names =
        c.hardLinked ? std::vector<std::string>{"brisklet.ini", "other.ini"}
                     : std::vector<std::string>{"brisklet.ini"};
    bool tornOnDisk = false;  // a kill left bytes that only a load makes whole
    bool leftBehind = false;  // a kill left a file that only a save removes
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE("killed at call " + std::to_string(n));
      prepare(c);
      struct stat before {};
      if (c.exists) {
        ASSERT_EQ(::stat(ini_.c_str(), &before), 0);
      }
      const syscallkill::Result killed = killSave(c, n, ini_);
      SCOPED_TRACE(syscallkill::callName(killed.call));

      const std::optional<std::string> onDisk = contents(ini_);
      const bool torn = c.exists && onDisk != kOld && onDisk != newBytes;
      const bool firstTorn = torn && !tornOnDisk;
      tornOnDisk = tornOnDisk || torn;
      leftBehind = leftBehind || files(folder_).size() > (onDisk ? names.size() : 0) ||
                   !files(cache_).empty();
      expectWholeAfterLoad(c, newBytes, before);

      // A load killed while it puts the old bytes back: the next load does.
      // The load takes the same steps whatever the save left.
      if (firstTorn) {
        for (int m = 1;; ++m) {
          SCOPED_TRACE("load killed at call " + std::to_string(m));
          prepare(c);
          ASSERT_EQ(::stat(ini_.c_str(), &before), 0);
          killSave(c, n, ini_);
          const syscallkill::Result loadKilled = syscallkill::run(
              m,
              [&] {
                DrillSettings s;
                settings::load(s, ini_);
              },
              byUser(c));
          SCOPED_TRACE(syscallkill::callName(loadKilled.call));
          expectWholeAfterLoad(c, newBytes, before);
          if (!loadKilled.killed || m > 200) break;
        }
      }

      // The next save is whole and leaves nothing else, here or in the cache.
      asSaver(c, [&] {
        EXPECT_TRUE(settings::save(kNewSettings, ini_));
        EXPECT_EQ(contents(ini_), newBytes);
        EXPECT_EQ(files(folder_), names);
        EXPECT_EQ(files(cache_), std::vector<std::string>{});
      });
      if (!killed.killed || n > 500 || HasFailure()) break;
    }
    EXPECT_FALSE(HasFailure()) << "stopped at call " << n;
    EXPECT_GT(n, 10) << "the save made too few calls to be traced";
    // The kills reached the cases that need mending.
    if (c.inPlace) {
      EXPECT_TRUE(tornOnDisk);
    } else {
      EXPECT_TRUE(leftBehind);
    }
    if (HasFailure()) break;
  }
}

// The copy that a killed save leaves puts back only what that save changed:
// a file changed otherwise since is left as it is, and a loader that may
// not write the file reads the old settings and leaves the copy to a later
// save that may.
TEST_F(SettingsSaveKilled, CopyUndoesOnlyTheKilledSave) {
  const Shape c{.name = "HardLinked", .hardLinked = true, .inPlace = true};
  const std::string newBytes = *settings::saveToBytes(kNewSettings, kOld);
  // The first call at which a kill leaves the file part written.
  const auto killPartWay = [&] {
    for (int n = 1; n < 200; ++n) {
      prepare(c);
      unprivileged::handOver(ini_);
      if (!syscallkill::run(
               n, [&] { settings::save(kNewSettings, ini_); }, true)
               .killed)
        break;
      const std::optional<std::string> now = contents(ini_);
      if (now != kOld && now != newBytes) return true;
    }
    return false;
  };

  ASSERT_TRUE(killPartWay());
  const std::string edited = "[Dravik]\r\nTimeLimit_Min=9\r\n";
  std::ofstream(ini_, std::ios::binary) << edited;  // the same file, written over
  DrillSettings s;
  settings::load(s, ini_);
  EXPECT_TRUE(same(s, {9, 0, "words.txt"}));
  EXPECT_EQ(contents(ini_), edited);
  EXPECT_EQ(files(folder_), (std::vector<std::string>{"brisklet.ini", "other.ini"}));

  ASSERT_TRUE(killPartWay());
  const std::optional<std::string> torn = contents(ini_);
  ASSERT_EQ(::chmod(ini_.c_str(), 0444), 0);
  unprivileged::run([&] {
    DrillSettings loaded;
    settings::load(loaded, ini_);
    EXPECT_TRUE(same(loaded, kOldSettings));
    EXPECT_EQ(contents(ini_), torn);
    EXPECT_FALSE(settings::save(kNewSettings, ini_));
    EXPECT_EQ(contents(ini_), torn);
    ASSERT_EQ(::chmod(ini_.c_str(), 0644), 0);
    EXPECT_TRUE(settings::save(kNewSettings, ini_));
    EXPECT_EQ(contents(ini_), newBytes);
    EXPECT_EQ(files(folder_), (std::vector<std::string>{"brisklet.ini", "other.ini"}));
  });
}

// The shapes whose save writes the file over, keeping the copy of its old
// bytes beside it or in the user's cache folder.
const Shape kBeside{.name = "HardLinked", .hardLinked = true, .inPlace = true};
const Shape kInCache{.name = "ReadOnlyFolder", .readOnlyFolder = true, .inPlace = true};

// A copy puts its old bytes back only into a file that its save left part
// written. The file that a killed save left is given other bytes, the same
// file still, as when the user deletes it and makes a new one that gets the
// same inode: the copy no longer belongs to it, and neither the next start
// (load, then save) nor a save alone brings the old bytes back.
TEST_F(SettingsSaveKilled, CopyRestoresOnlyWhatItsSaveLeftPartWritten) {
  const std::string newBytes = *settings::saveToBytes(kNewSettings, kOld);
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: as the kill left them
    bool restored;
  } rows[] = {
      {"AsTheKillLeftThem", std::nullopt, true},
      {"Empty", "", false},
      {"OldBytesCutShort", kOld.substr(0, 20), false},
      {"NewBytesCutShort", newBytes.substr(0, 20), false},
      {"OtherBytes", "[Other]\r\nk=v\r\n", false},
      {"OldBytesWhole", kOld, false},
      {"NewBytesWhole", newBytes, false},
  };
  for (const Shape& c : {kBeside, kInCache}) {
    for (const auto& row : rows) {
      for (const bool loadFirst : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + ", " + row.name + (loadFirst ? ", start" : ", close"));
        ASSERT_TRUE(killPartWay(c));
        struct stat before {};
        ASSERT_EQ(::stat(ini_.c_str(), &before), 0);
        if (row.bytes) std::ofstream(ini_, std::ios::binary | std::ios::trunc) << *row.bytes;
        const std::string now = *contents(ini_);
        struct stat after {};
        ASSERT_EQ(::stat(ini_.c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        const std::string expected = row.restored ? kOld : now;
        asSaver(c, [&] {
          if (loadFirst) {
            DrillSettings s{77, 77, "stale"};
            settings::load(s, ini_);
            DrillSettings fromFile{77, 77, "stale"};
            settings::loadFromBytes(fromFile, expected);
            EXPECT_TRUE(same(s, fromFile)) << s.LimitMin << ' ' << s.LimitSec << ' ' << s.WordsFile;
            EXPECT_EQ(contents(ini_), expected);
          }
          EXPECT_TRUE(settings::save(kNewSettings, ini_));
          EXPECT_EQ(contents(ini_), settings::saveToBytes(kNewSettings, expected));
          EXPECT_EQ(files(folder_), namesOf(c));
          EXPECT_EQ(files(cache_), std::vector<std::string>{});
        });
        if (HasFailure()) return;
      }
    }
  }
}

// A copy whose file is gone, or was replaced by another file (an editor's
// save, or sed -i on one name of a file with two), belongs to no file: the
// next load or save removes it, wherever it lies.
TEST_F(SettingsSaveKilled, CopyOfAFileGoneOrReplacedIsRemoved) {
  const std::string replacement = "[Dravik]\r\nTimeLimit_Min=9\r\n";
  const struct {
    const char* name;
    Shape shape;
    bool deleted;  // else replaced by a new file
    bool bySave;   // else by a load
  } rows[] = {
      {"HardLinkedOneNameReplacedThenLoaded", kBeside, false, false},
      {"HardLinkedOneNameReplacedThenSaved", kBeside, false, true},
      {"InReadOnlyFolderReplacedThenLoaded", kInCache, false, false},
      {"InReadOnlyFolderReplacedThenSaved", kInCache, false, true},
      {"InReadOnlyFolderDeletedThenLoaded", kInCache, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(killPartWay(row.shape));
    ASSERT_EQ(files(folder_).size() + files(cache_).size(), namesOf(row.shape).size() + 1)
        << "the killed save left its copy";
    std::vector<std::string> names = namesOf(row.shape);
    // Opened for the change, which root could make anyway.
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    if (row.deleted) {
      ASSERT_EQ(::unlink(ini_.c_str()), 0);
      names.erase(names.begin());
    } else {
      // As an editor saves: a new file that takes the name.
      const std::string fresh = (folder_ / "new.ini").string();
      std::ofstream(fresh, std::ios::binary) << replacement;
      ASSERT_EQ(::chmod(fresh.c_str(), 0666), 0);
      ASSERT_EQ(::rename(fresh.c_str(), ini_.c_str()), 0);
    }
    if (row.shape.readOnlyFolder) {
      ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    }
    asSaver(row.shape, [&] {
      if (row.bySave) {
        EXPECT_TRUE(settings::save(kNewSettings, ini_));
        EXPECT_EQ(contents(ini_), settings::saveToBytes(kNewSettings, replacement));
      } else {
        DrillSettings s{77, 77, "stale"};
        settings::load(s, ini_);
        EXPECT_TRUE(same(s, row.deleted ? DrillSettings{} : DrillSettings{9, 0, "words.txt"}))
            << s.LimitMin << ' ' << s.LimitSec << ' ' << s.WordsFile;
      }
      EXPECT_EQ(files(folder_), names);
      EXPECT_EQ(files(cache_), std::vector<std::string>{});
    });
    if (HasFailure()) return;
  }
}

// The copy of a save that still runs (another instance, here stopped with
// its copy made) stays for that save, even once its file has been replaced:
// loads and saves of the new file leave it, and the save removes it when done.
TEST_F(SettingsSaveKilled, CopyOfASaveUnderWayStays) {
  prepare(kBeside);
  int ready[2];
  int go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::fflush(nullptr);
  const pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    FileOps ops;
    const FileOps real;
    // The room is reserved once the copy is on the disk.
    ops.reserve = [&](int fd, off_t size) {
      char byte = 1;
      (void)!::write(ready[1], &byte, 1);
      (void)!::read(go[0], &byte, 1);  // returns when the test lets it go
      return real.reserve(fd, size);
    };
    ::_exit(settings::detail::saveWith(kNewSettings, ini_, ops) ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char byte = 0;
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  const std::vector<std::string> withCopy = files(folder_);
  EXPECT_EQ(withCopy.size(), 3u) << "the save made its copy";

  const std::string fresh = (folder_ / "new.ini").string();
  std::ofstream(fresh, std::ios::binary) << "[Dravik]\r\nTimeLimit_Min=9\r\n";
  EXPECT_EQ(::rename(fresh.c_str(), ini_.c_str()), 0);
  DrillSettings s;
  settings::load(s, ini_);
  EXPECT_TRUE(same(s, {9, 0, "words.txt"}));
  EXPECT_EQ(files(folder_), withCopy);
  EXPECT_TRUE(settings::save(kNewSettings, ini_));
  EXPECT_EQ(files(folder_), withCopy);

  ::close(go[1]);  // lets the save go on, whatever happened above
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
  EXPECT_EQ(files(folder_), namesOf(kBeside));
  EXPECT_EQ(contents(other_), settings::saveToBytes(kNewSettings, kOld));
}

// Processes that save different settings into one file at the same moment,
// through its two names: the file ends as one of them saved it, whole.
TEST_F(SettingsSaveOnDisk, ProcessesSavingAtOnceLeaveAWholeFile) {
  const DrillSettings saved[] = {
      {3, 4, "a.txt"}, {5, 6, "a-much-longer-name-of-the-lines-file.txt"}, {1, 2, ""}};
  std::set<std::string> ends;  // each order in which the saves may follow each other
  std::vector<int> order = {0, 1, 2};
  do {
    std::string bytes = kOld;
    for (const int i : order) bytes = *settings::saveToBytes(saved[i], bytes);
    ends.insert(bytes);
  } while (std::next_permutation(order.begin(), order.end()));

  for (const bool hardLinked : {true, false}) {
    SCOPED_TRACE(hardLinked ? "hard-linked" : "replaced");
    for (int round = 0; round < 100 && !HasFailure(); ++round) {
      empty(folder_);
      std::ofstream(ini_, std::ios::binary) << kOld;
      if (hardLinked) fs::create_hard_link(ini_, other_);
      int go[2];
      ASSERT_EQ(::pipe(go), 0);
      std::fflush(nullptr);
      std::vector<pid_t> children;
      for (size_t i = 0; i < std::size(saved); ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          ::close(go[1]);
          char byte;
          (void)!::read(go[0], &byte, 1);  // returns when the parent lets all go
          const std::string& path = hardLinked && i == 1 ? other_ : ini_;
          ::_exit(settings::save(saved[i], path) ? 0 : 1);
        }
        children.push_back(child);
      }
      ::close(go[0]);
      ::close(go[1]);
      for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
      }
      const std::optional<std::string> now = contents(ini_);
      EXPECT_TRUE(now && ends.count(*now)) << "round " << round << ":\n"
                                           << (now ? *now : "(no file)");
      const std::vector<std::string> names =
          hardLinked ? std::vector<std::string>{"brisklet.ini", "other.ini"}
                     : std::vector<std::string>{"brisklet.ini"};
      EXPECT_EQ(files(folder_), names);
      if (hardLinked) {
        EXPECT_EQ(contents(other_), now);
      }
    }
  }
}

}  // namespace
