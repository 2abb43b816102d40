// The settings file's durable save on POSIX: the file kept whole, its
// links, owner and mode, faults at each call, the copy of the old bytes and
// the cache folder, the lock, and the failure's text for the errno values.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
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
#include <ostream>
#include <string>
#include <vector>

#include "drill/cp1251.h"
#include "drill/descriptor.h"
#include "drill/drillsettings.h"
#include "settings/durablefile_posix.h"
#include "settings/settingsfile.h"
#include "support/endedprocess.h"
#include "support/savefaults.h"
#include "support/settingsfixture.h"
#include "support/settingsvalues.h"
#include "support/unprivileged.h"

using testing_support::endedProcess;

namespace fs = std::filesystem;
using drill::DrillSettings;
using testing_support::expectSame;
using testing_support::kDefaultsFile;
using testing_support::kWords;
using testing_support::stale;

namespace {

// The settings file in its fresh folder, written and read as bytes.
class SettingsFile : public testing_support::SettingsFixture {
 protected:
  void writeIni(const std::string& bytes) const { std::ofstream(ini_, std::ios::binary) << bytes; }
  std::string readIni() const {
    std::ifstream in(ini_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder and below it.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder_))
      all.push_back(entry.path().lexically_relative(folder_).string());
    std::sort(all.begin(), all.end());
    return all;
  }
};

// The head of a copy of a file's old bytes, as a save writes it before the
// texts: the copy of the file `dev`/`ino` named `path`, made by `pid`, of
// texts of these sizes. The checksum is wrong, so that no such copy is ever
// put back.
std::string copyHead(pid_t pid, uint64_t dev, uint64_t ino, const std::string& path,
                     uint64_t oldSize, uint64_t freshSize) {
  return "brisklet-old-bytes/2 " + std::to_string(pid) + " " + std::to_string(dev) + " " +
         std::to_string(ino) + " " + std::to_string(path.size()) + " " + std::to_string(oldSize) +
         " " + std::to_string(freshSize) + " 0\n" + path;
}

// What this process has read so far, from all files together.
uint64_t bytesRead() {
  std::ifstream in("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (in >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// ---------------------------------------------------------------------------
// The file on disk.

TEST_F(SettingsFile, SaveKeepsPermissionBits) {
  writeIni(kDefaultsFile);
  for (const mode_t mode : {0640, 0604, 0600}) {
    ASSERT_EQ(::chmod(ini_.c_str(), mode), 0);
    ASSERT_TRUE(settings::save({3, 0, kWords}, ini_));
    struct stat st {};
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST_F(SettingsFile, SaveThroughSymbolicLinkKeepsTheLink) {
  const fs::path real = folder_ / "real.ini";
  std::ofstream(real, std::ios::binary) << "[Other]\nk=v\n";
  fs::create_symlink("real.ini", ini_);
  ASSERT_TRUE(settings::save({3, 4, "w"}, ini_));
  EXPECT_TRUE(fs::is_symlink(ini_));
  DrillSettings s;
  settings::load(s, real.string());
  expectSame(s, {3, 4, "w"});
}

// Links stay links, wherever they point and whether or not a file is there;
// the save goes to where they end, and leaves no other name behind.
TEST_F(SettingsFile, SaveGoesWhereTheLinksEnd) {
  const std::string longName = std::string(250, 'n') + ".ini";  // 254 bytes
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string saved;  // where the settings end up; "" for a failed save
  } cases[] = {
      {"Dangling", {{"brisklet.ini", "real.ini"}}, "real.ini"},
      {"ChainThroughFolders", {{"brisklet.ini", "sub/a.ini"}, {"sub/a.ini", "b.ini"}}, "sub/b.ini"},
      {"Absolute", {{"brisklet.ini", (folder_ / "sub" / "abs.ini").string()}}, "sub/abs.ini"},
      {"LongTargetName", {{"brisklet.ini", longName}}, longName},
      {"LongNameItself", {}, longName},
      {"Loop", {{"brisklet.ini", "sub/a.ini"}, {"sub/a.ini", "../brisklet.ini"}}, ""},
      {"TargetFolderMissing", {{"brisklet.ini", "gone/real.ini"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directory(folder_ / "sub");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, folder_ / name);
    const std::vector<std::string> before = names();
    const std::string path = (folder_ / (c.links.empty() ? c.saved : "brisklet.ini")).string();
    EXPECT_EQ(bool(settings::save({3, 4, "w"}, path)), !c.saved.empty());
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(folder_ / link.first));
    std::vector<std::string> expected = before;
    if (!c.saved.empty()) expected.push_back(c.saved);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
    if (!c.saved.empty()) {
      DrillSettings s;
      settings::load(s, (folder_ / c.saved).string());
      expectSame(s, {3, 4, "w"});
    }
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  }
}

TEST_F(SettingsFile, SaveKeepsHardLinks) {
  writeIni("[Other]\nk=v\n");
  const std::string other = (folder_ / "other.ini").string();
  ASSERT_EQ(::link(ini_.c_str(), other.c_str()), 0);
  ASSERT_TRUE(settings::save({3, 4, "w"}, ini_));
  struct stat a {};
  struct stat b {};
  ASSERT_EQ(::stat(ini_.c_str(), &a), 0);
  ASSERT_EQ(::stat(other.c_str(), &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_nlink, 2u);
  const std::string expected =
      "[Other]\nk=v\n[Dravik]\nTimeLimit_Min=3\nTimeLimit_Sec=4\nWords_File=w\n";
  EXPECT_EQ(readIni(), expected);
  EXPECT_EQ(names(), (std::vector<std::string>{"brisklet.ini", "other.ini"}));
}

// Who may read and write the file stays as it was, whoever saves it: root
// gives the new file the old owner and group; a user who cannot writes the
// file over instead.
struct OwnerCase {
  const char* name;
  uid_t owner;
  gid_t group;
  mode_t mode;
  bool savedByUser;  // else by root
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class SettingsFileOwner : public SettingsFile, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(SettingsFileOwner, SaveKeepsOwnerGroupAndMode) {
  const OwnerCase& c = GetParam();
  if (!unprivileged::asRoot()) GTEST_SKIP() << "only root can give a file to another user";
  writeIni(kDefaultsFile);
  ASSERT_EQ(::chown(ini_.c_str(), c.owner, c.group), 0);
  ASSERT_EQ(::chmod(ini_.c_str(), c.mode), 0);
  unprivileged::handOver(folder_);
  const auto save = [this] { EXPECT_TRUE(settings::save({3, 4, "w"}, ini_)); };
  if (c.savedByUser)
    unprivileged::run(save);
  else
    save();
  struct stat st {};
  ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, c.owner);
  EXPECT_EQ(st.st_gid, c.group);
  EXPECT_EQ(st.st_mode & 07777, c.mode);
  DrillSettings s;
  settings::load(s, ini_);
  expectSame(s, {3, 4, "w"});
  EXPECT_EQ(names(), std::vector<std::string>{"brisklet.ini"});
}

constexpr uid_t kOtherUser = unprivileged::kUid - 1;
constexpr gid_t kOtherGroup = 100;
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileOwner,
    ::testing::Values(
        OwnerCase{"RootSavesGroupShared", kOtherUser, kOtherGroup, 0660, false},
        OwnerCase{"RootSavesUsersPrivate", unprivileged::kUid, unprivileged::kGid, 0600, false},
        OwnerCase{"RootKeepsSetIdBits", kOtherUser, kOtherGroup, 06640, false},
        OwnerCase{"MemberSavesGroupShared", kOtherUser, unprivileged::kGid, 0660, true},
        OwnerCase{"OwnerOutsideTheGroup", unprivileged::kUid, kOtherGroup, 0640, true}),
    [](const auto& row) { return std::string(row.param.name); });

// A fault in any step of either way of saving: a new file that takes the
// old one's name, or (for a file with another name) the file written over.
// Either the save is whole or the old file is kept byte for byte, and no
// other file is left behind.
TEST_F(SettingsFile, FaultKeepsOldFileOnEitherWay) {
  using settings::detail::FileOps;
  const auto failOnce = [](int error) {
    return [error, failed = false]() mutable {
      if (failed) return false;
      failed = true;
      errno = error;
      return true;
    };
  };
  const struct {
    const char* name;
    std::function<void(FileOps&)> inject;
    bool replacingFails;
    bool inPlaceFails;
  } cases[] = {
      {"OneByteWrites",
       [](FileOps& ops) {
         ops.write = [](int fd, const void* data, size_t) { return ::write(fd, data, 1); };
       },
       false, false},
      // Writing over needs a copy of the old bytes, made in a new file.
      {"CannotCreate",
       [](FileOps& ops) {
         ops.open = [](const char* path, int flags, mode_t mode) {
           if (flags & O_CREAT) return errno = EACCES, -1;
           return ::open(path, flags, mode);
         };
       },
       true, true},
      {"CannotOpenForWriting",
       [](FileOps& ops) {
         ops.open = [](const char* path, int flags, mode_t mode) {
           if ((flags & O_ACCMODE) != O_RDONLY && !(flags & O_CREAT)) return errno = EACCES, -1;
           return ::open(path, flags, mode);
         };
       },
       false, true},
      {"NoRoom", [](FileOps& ops) { ops.reserve = [](int, off_t) { return errno = ENOSPC, -1; }; },
       false, true},
      {"DiskFullPartWay",
       [&](FileOps& ops) {
         ops.write = [calls = 0](int fd, const void* data, size_t size) mutable -> ssize_t {
           if (++calls == 1) return ::write(fd, data, size / 2);
           if (calls == 2) return errno = ENOSPC, -1;
           return ::write(fd, data, size);
         };
       },
       true, true},
      {"SyncFails",
       [&](FileOps& ops) {
         ops.sync = [fail = failOnce(EIO)](int fd) mutable { return fail() ? -1 : ::fsync(fd); };
       },
       true, true},
      // The copy of the old bytes takes its name by a rename too.
      {"RenameDenied",
       [](FileOps& ops) {
         ops.rename = [](const char*, const char*) { return errno = EACCES, -1; };
       },
       true, true},
      {"TruncateFails",
       [&](FileOps& ops) {
         ops.truncate = [fail = failOnce(EIO)](int fd, off_t size) mutable {
           return fail() ? -1 : ::ftruncate(fd, size);
         };
       },
       false, true},
      // Another instance that holds the file's lock and does not let go.
      {"LockHeldElsewhere",
       [](FileOps& ops) { ops.lock = [](int, int) { return errno = EWOULDBLOCK, -1; }; }, true,
       true},
      {"NoLocksOnThisFileSystem",
       [](FileOps& ops) { ops.lock = [](int, int) { return errno = ENOLCK, -1; }; }, false, false},
      // A mode or an owner that the new file cannot get: the file is written over.
      {"ModeNotGiven",
       [](FileOps& ops) { ops.chmod = [](int, mode_t) { return errno = EPERM, -1; }; }, false,
       false},
  };
  const std::string old = "; mine\r\n[Dravik]\r\nTimeLimit_Min=5\r\n[Other]\r\nk=v\r\n";
  const std::string saved =
      "; mine\r\n[Dravik]\r\nTimeLimit_Min=3\r\nTimeLimit_Sec=4\r\nWords_File=w\r\n"
      "[Other]\r\nk=v\r\n";
  const std::string other = (folder_ / "other.ini").string();
  for (const auto& c : cases) {
    for (const bool hardLinked : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (hardLinked ? ", written over" : ", replaced"));
      writeIni(old);
      if (hardLinked) {
        ASSERT_EQ(::link(ini_.c_str(), other.c_str()), 0);
      }
      struct stat before {};
      ASSERT_EQ(::stat(ini_.c_str(), &before), 0);
      FileOps ops;
      c.inject(ops);
      const bool fails = hardLinked ? c.inPlaceFails : c.replacingFails;
      EXPECT_EQ(settings::detail::saveWith({3, 4, "w"}, ini_, ops), !fails);
      EXPECT_EQ(readIni(), fails ? old : saved);
      struct stat after {};
      ASSERT_EQ(::stat(ini_.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (hardLinked) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(names(), (std::vector<std::string>{"brisklet.ini", "other.ini"}));
        fs::remove(other);
      } else {
        EXPECT_EQ(names(), std::vector<std::string>{"brisklet.ini"});
      }
    }
  }
}

// Root can give the new file any owner; when the owner cannot be given, as
// for any other user, the file is written over and stays its owner's.
TEST_F(SettingsFile, OwnerNotGivenWritesFileOver) {
  if (!unprivileged::asRoot()) GTEST_SKIP() << "only root can give a file to another user";
  writeIni(kDefaultsFile);
  ASSERT_EQ(::chown(ini_.c_str(), unprivileged::kUid, unprivileged::kGid), 0);
  struct stat before {};
  ASSERT_EQ(::stat(ini_.c_str(), &before), 0);
  settings::detail::FileOps ops;
  ops.chown = [](int, uid_t, gid_t) { return errno = EPERM, -1; };
  ASSERT_TRUE(settings::detail::saveWith({3, 4, "w"}, ini_, ops));
  struct stat after {};
  ASSERT_EQ(::stat(ini_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, unprivileged::kUid);
  DrillSettings s;
  settings::load(s, ini_);
  expectSame(s, {3, 4, "w"});
  EXPECT_EQ(names(), std::vector<std::string>{"brisklet.ini"});
}

TEST_F(SettingsFile, ShortWritesAreCompleted) {
  writeIni("[Other]\nk=v\n");
  const auto oneByte = [](int fd, const void* data, size_t) { return ::write(fd, data, 1); };
  ASSERT_TRUE(testing_support::saveWritingWith({3, 4, "w"}, ini_, oneByte));
  EXPECT_EQ(readIni(), "[Other]\nk=v\n[Dravik]\nTimeLimit_Min=3\nTimeLimit_Sec=4\nWords_File=w\n");
}

// Every failure leaves the old file exactly as it was, and no temp file.
TEST_F(SettingsFile, WriteFailingPartWayKeepsOldFile) {
  const std::string old = "; mine\r\n[Dravik]\r\nTimeLimit_Min=5\r\n[Other]\r\nk=v\r\n";
  writeIni(old);
  int calls = 0;
  const auto failing = [&calls](int fd, const void* data, size_t size) -> ssize_t {
    if (calls++ == 0) return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
  };
  EXPECT_FALSE(testing_support::saveWritingWith({3, 4, "w"}, ini_, failing));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(readIni(), old);
  EXPECT_EQ(names(), std::vector<std::string>{"brisklet.ini"});

  // With no old file, none is left behind.
  fs::remove(ini_);
  calls = 0;
  EXPECT_FALSE(testing_support::saveWritingWith({3, 4, "w"}, ini_, failing));
  EXPECT_TRUE(names().empty());
}

// Root writes anywhere, so these run as a user. A writable file in a folder
// that takes no new file is written over, its old bytes kept meanwhile in
// the user's cache folder; with no cache folder to be had it stays as it is.
TEST_F(SettingsFile, ReadOnlyFolderSavesInPlace) {
  unprivileged::handOver(folder_);
  unprivileged::handOver(cache_);
  unprivileged::run([this] {
    writeIni(kDefaultsFile);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat(ini_.c_str(), &before), 0);
    for (const DrillSettings& s : {DrillSettings{3, 4, "w"}, DrillSettings{3, 4, "w"}}) {
      EXPECT_TRUE(settings::save(s, ini_));
      DrillSettings loaded = stale();
      settings::load(loaded, ini_);
      expectSame(loaded, s);
    }
    struct stat after {};
    ASSERT_EQ(::stat(ini_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(names(), std::vector<std::string>{"brisklet.ini"});
    for (const auto& entry : fs::recursive_directory_iterator(cache_))
      EXPECT_TRUE(entry.is_directory()) << entry.path();

    const std::string saved = readIni();
    const char* home = std::getenv("HOME");
    const std::optional<std::string> oldHome =
        home ? std::optional<std::string>(home) : std::nullopt;
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", "/nonexistent", 1);
    EXPECT_FALSE(settings::save({5, 6, "v"}, ini_));
    EXPECT_EQ(readIni(), saved);
    if (oldHome)
      ::setenv("HOME", oldHome->c_str(), 1);
    else
      ::unsetenv("HOME");
  });
}

// A save removes the temporaries that killed saves left in the folder, and
// only those: a temporary of a process that runs, or any other name, stays.
TEST_F(SettingsFile, SaveRemovesTemporariesOfEndedProcesses) {
  std::fflush(nullptr);
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string gone = std::to_string(ended);
  const std::string mine = std::to_string(::getpid());
  const std::vector<std::string> kept = {
      ".brisklet-" + mine + "-3.tmp",       // this process
      ".brisklet-1-0.tmp",                  // another user's, running
      ".brisklet-" + gone + "-0.tmp.keep",  // not a name this program gives
      "brisklet-" + gone + "-0.tmp",
      ".brisklet-" + gone + "-x.tmp",
      ".brisklet-0-0.tmp",
  };
  writeIni(kDefaultsFile);
  for (const std::string& name : kept) std::ofstream(folder_ / name) << "x";
  for (const char* name : {"-0.tmp", "-17.tmp"})
    std::ofstream(folder_ / (".brisklet-" + gone + name)) << "x";
  ASSERT_TRUE(settings::save({3, 4, "w"}, ini_));
  std::vector<std::string> expected = kept;
  expected.push_back("brisklet.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
}

// A file at a copy's name is read no further than its head, however big
// (here sparse files of 2 GiB): one that is no copy, one whose head claims
// texts far longer than the settings file, which no save of it makes, and
// the copy of another file, which a load or a save reads to see whether
// that file is still there. Loads and saves go on as without it.
TEST_F(SettingsFile, FileAtACopysNameIsReadNoFurtherThanItsHead) {
  constexpr off_t kHuge = off_t{2} << 30;
  const std::string ini = "[Dravik]\r\nTimeLimit_Min=5\r\n";
  const pid_t gone = endedProcess();
  const struct {
    const char* name;
    bool thisFile;  // at the name of the settings file's copy, else another file's
    bool copy;      // with a copy's head, else with other bytes
    bool left;
  } rows[] = {
      {"NoCopy", true, false, true},
      {"TextsFarLongerThanTheFile", true, true, true},
      {"CopyOfAFileGone", false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    writeIni(ini);
    struct stat st {};
    ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
    const uint64_t ino = row.thisFile ? st.st_ino : st.st_ino + 1;
    const std::string path = row.thisFile ? ini_ : (folder_ / "gone.ini").string();
    // Sizes that add up to the file's, the texts' digits as many either way.
    std::string head = copyHead(gone, st.st_dev, ino, path, kHuge, ini.size());
    head = copyHead(gone, st.st_dev, ino, path, kHuge - ini.size() - head.size(), ini.size());
    if (!row.copy) head = "not a copy\n";
    const fs::path fake =
        folder_ / (".brisklet-" + std::to_string(st.st_dev) + "-" + std::to_string(ino) + ".old");
    {
      const drill::Descriptor out(::open(fake.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
      ASSERT_GE(out.get(), 0);
      ASSERT_EQ(::write(out.get(), head.data(), head.size()), static_cast<ssize_t>(head.size()));
      ASSERT_EQ(::ftruncate(out.get(), kHuge), 0);
    }

    uint64_t before = bytesRead();
    DrillSettings s = stale();
    settings::load(s, ini_);
    EXPECT_LT(bytesRead() - before, 1u << 20);
    expectSame(s, {5, 0, kWords});
    EXPECT_EQ(readIni(), ini);
    EXPECT_EQ(fs::exists(fake), row.left);
    if (row.left) {
      EXPECT_EQ(fs::file_size(fake), static_cast<uintmax_t>(kHuge));
    }

    before = bytesRead();
    EXPECT_TRUE(settings::save({3, 4, "w"}, ini_));
    EXPECT_LT(bytesRead() - before, 1u << 20);
    DrillSettings saved = stale();
    settings::loadFromBytes(saved, readIni());
    expectSame(saved, {3, 4, "w"});
    fs::remove(fake);
  }
}

// A copy that a save of an earlier version left, of the first format (which
// names no file), still puts the old bytes back into a file that its save
// left part written.
TEST_F(SettingsFile, CopyOfTheFirstFormatIsPutBack) {
  const std::string old = "[Dravik]\r\nTimeLimit_Min=5\r\n[Other]\r\nk=v\r\n";
  const std::string fresh = *settings::saveToBytes({3, 4, "w"}, old);
  writeIni(fresh.substr(0, 30) + old.substr(30));
  struct stat st {};
  ASSERT_EQ(::stat(ini_.c_str(), &st), 0);
  uint64_t sum = 14695981039346656037u;  // FNV-1a of the two texts
  for (const char c : old + fresh) sum = (sum ^ static_cast<unsigned char>(c)) * 1099511628211u;
  std::ofstream(folder_ / (".brisklet-" + std::to_string(st.st_dev) + "-" +
                           std::to_string(st.st_ino) + ".old"),
                std::ios::binary)
      << "brisklet-old-bytes/1 " << endedProcess() << ' ' << st.st_dev << ' ' << st.st_ino << ' '
      << old.size() << ' ' << fresh.size() << ' ' << sum << '\n'
      << old << fresh;
  DrillSettings s = stale();
  settings::load(s, ini_);
  expectSame(s, {5, 0, kWords});
  EXPECT_EQ(readIni(), old);
  EXPECT_EQ(names(), std::vector<std::string>{"brisklet.ini"});
}

// The user's cache folder is the program's own: a symbolic link in its place
// is not followed, so that nothing in the folder it points to is removed
// (neither what has a temporary's name nor what has a copy's), and a file
// in a read-only folder, whose save needs the cache folder, is then not
// saved, as where no cache folder is to be had.
TEST_F(SettingsFile, LinkInPlaceOfTheCacheFolderIsNotFollowed) {
  const pid_t ended = endedProcess();
  const std::string gone = std::to_string(ended);
  const fs::path elsewhere = cache_ / "elsewhere";
  ASSERT_TRUE(fs::create_directory(elsewhere));
  fs::create_symlink("elsewhere", cache_ / "brisklet");
  std::vector<std::string> there = {".brisklet-" + gone + "-0.tmp", ".brisklet-1-2.old"};
  std::sort(there.begin(), there.end());
  std::ofstream(elsewhere / there[0]) << "x";
  std::ofstream(elsewhere / there[1])
      << copyHead(ended, 1, 2, (folder_ / "gone.ini").string(), 0, 0);
  const auto inElsewhere = [&] {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(elsewhere))
      all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  };

  writeIni(kDefaultsFile);
  EXPECT_TRUE(settings::save({3, 4, "w"}, ini_));
  DrillSettings s = stale();
  settings::load(s, ini_);
  expectSame(s, {3, 4, "w"});
  EXPECT_EQ(inElsewhere(), there);

  fs::remove(ini_);
  unprivileged::handOver(folder_);
  unprivileged::handOver(cache_);
  unprivileged::handOver(elsewhere);
  unprivileged::run([&] {
    writeIni(kDefaultsFile);
    ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
    EXPECT_FALSE(settings::save({3, 4, "w"}, ini_));
    EXPECT_EQ(readIni(), kDefaultsFile);
    EXPECT_EQ(inElsewhere(), there);
  });
  EXPECT_TRUE(fs::is_symlink(cache_ / "brisklet"));
}

// Another instance that holds the file and does not let it go (stopped in
// the middle of its save): a load reads the file after a while all the
// same, and a save gives up, leaving the file as it is.
TEST_F(SettingsFile, LockHeldForeverDelaysOnly) {
  writeIni("[Dravik]\r\nTimeLimit_Min=5\r\n");
  const drill::Descriptor held(::open(ini_.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  DrillSettings s = stale();
  settings::load(s, ini_);
  expectSame(s, {5, 0, kWords});
  EXPECT_EQ(settings::save({3, 4, "w"}, ini_).error, EWOULDBLOCK);
  EXPECT_EQ(readIni(), "[Dravik]\r\nTimeLimit_Min=5\r\n");
}

// The box at close names the file and tells the reason in the user's words.
TEST(SettingsSave, FailureTextNamesTheFileAndTheReason) {
  struct Case {
    int error;
    const char* reason;
  };
  static constexpr Case kCases[] = {
      {EWOULDBLOCK, "файл занят другой копией программы"},
      {ENOSPC, "на диске нет места"},
      {EROFS, "диск открыт только для чтения"},
      {EACCES, "нет прав на запись"},
      {EIO, "ошибка ввода-вывода 5"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(settings::saveFailureText("/дом/brisklet.ini", c.error),
              cp1251::fromUtf8(std::string("Настройки не сохранены в файл /дом/brisklet.ini: ") +
                               c.reason));
}

// A save that cannot be made fails, leaving whatever stood there as it was
// and no file of its own beside it.
TEST_F(SettingsFile, SaveThatCannotBeMadeChangesNothing) {
  struct Case {
    const char* name;
    bool asUser;         // root writes anywhere
    const char* words;   // the lines file's name saved
    const char* make;    // what stands where the file goes
    bool missingFolder;  // the file's folder is not there
    bool fileAfter;      // brisklet.ini is there after
    int error;           // the reason the save gives
  };
  static constexpr Case kCases[] = {
      {"read-only file", true, "w", "read-only", false, true, EACCES},
      {"line feed in the name", false, "a\nb", "file", false, true, EILSEQ},
      {"missing folder", false, "w", "", true, false, ENOENT},
      {"a folder in its place", false, "w", "folder", false, true, EISDIR},
      {"a pipe in its place", false, "w", "pipe", false, true, ENODEV},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        c.missingFolder ? (folder_ / "gone" / "brisklet.ini").string() : std::string(ini_);
    const std::vector<std::string> after =
        c.fileAfter ? std::vector<std::string>{"brisklet.ini"} : std::vector<std::string>{};
    const auto check = [&] {
      const std::string_view make = c.make;
      if (make == "read-only" || make == "file") {
        writeIni(kDefaultsFile);
        ASSERT_EQ(::chmod(ini_.c_str(), make == "file" ? 0644 : 0444), 0);
      } else if (make == "folder") {
        ASSERT_EQ(::mkdir(ini_.c_str(), 0755), 0);
      } else if (make == "pipe") {
        ASSERT_EQ(::mkfifo(ini_.c_str(), 0644), 0);
      }
      const bool regular = fs::is_regular_file(ini_);
      const std::string before = regular ? readIni() : std::string();
      if (!regular && fs::exists(ini_)) {
        DrillSettings s = stale();
        settings::load(s, ini_);  // neither fails nor waits for a writer
        expectSame(s, {});
      }
      EXPECT_EQ(settings::save({3, 4, c.words}, path).error, c.error);
      if (regular) {
        EXPECT_EQ(readIni(), before);
      }
      EXPECT_EQ(names(), after);
    };
    if (c.asUser) {
      unprivileged::handOver(folder_);
      unprivileged::run(check);
    } else {
      check();
    }
    std::error_code ignored;
    ::chmod(ini_.c_str(), 0644);
    fs::remove_all(ini_, ignored);
  }
}

}  // namespace
