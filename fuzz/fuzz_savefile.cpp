// The settings file's save on disk, in every shape the file can take (none,
// a file, one with another hard link, a symbolic link to it or to nothing, a
// chain of links, a loop, a name near the length limit, a folder in its place), with at most one of
// the save's system calls failing (ENOSPC, EACCES, EIO, EPERM, EINTR, and
// EWOULDBLOCK, which for the lock is another instance holding it) and
// writes cut short. A failed save leaves every file and link as it was, byte
// for byte, with no other file beside them or in the cache folder; a save
// that succeeds writes the expected bytes and keeps the file's owner, group,
// mode and links; with no fault a save that can be written succeeds, and a
// load through the same name gives back the settings saved.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "drill/drillsettings.h"
#include "fuzz/check.h"
#include "settings/durablefile_posix.h"
#include "settings/settingsfile.h"
#include "tests/support/tempfolder.h"

namespace fs = std::filesystem;
using settings::detail::FileOps;

namespace {

// Where the run's two folders are, each for the whole run and emptied before
// each input: in memory where there is a tmpfs, so that the inputs go fast.
fs::path fastParent() {
  return fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// The settings file's folder.
const fs::path& folder() {
  static const testing_support::TempFolder folder("brisklet-fuzz", fastParent());
  return folder.path();
}

// The user's cache folder, where the save keeps a copy of the old bytes when
// the file's folder takes no new file.
const fs::path& cache() {
  static const testing_support::TempFolder cache("brisklet-fuzz", fastParent());
  static const bool set = ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1) == 0;
  CHECK(set);
  return cache.path();
}

std::optional<std::string> contents(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names(const fs::path& top = folder()) {
  std::vector<std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(top))
    all.push_back(entry.path().lexically_relative(top).string());
  std::sort(all.begin(), all.end());
  return all;
}

// What stands at the settings file's name, and the save's call that
// fails; the last of each is their count.
enum class Shape { File, NoFile, HardLinked, Link, Dangling, Chain, Loop, Folder, ShapeCount };
enum class Step {
  None,
  Open,
  Write,
  Reserve,
  Chown,
  Chmod,
  Truncate,
  Sync,
  Rename,
  Lock,
  StepCount
};
using enum Shape;
using enum Step;

// The fault: the `nth` call of `step` fails once with `error`.
struct Fault {
  Step step = None;
  int nth = 0;
  int error = 0;
  int calls = 0;
  bool now(Step s) {
    if (s != step || ++calls != nth) return false;
    errno = error;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const auto shape =
      static_cast<Shape>(in.ConsumeIntegralInRange<int>(0, static_cast<int>(ShapeCount) - 1));
  Fault fault;
  fault.step =
      static_cast<Step>(in.ConsumeIntegralInRange<int>(0, static_cast<int>(StepCount) - 1));
  fault.nth = in.ConsumeIntegralInRange(1, 4);
  const int errors[] = {ENOSPC, EACCES, EIO, EPERM, EINTR, EWOULDBLOCK};
  fault.error = errors[in.ConsumeIntegralInRange<size_t>(0, std::size(errors) - 1)];
  const size_t longestWrite = in.ConsumeIntegralInRange<size_t>(0, 64);  // 0: no limit
  const bool otherOwner = in.ConsumeBool() && ::geteuid() == 0;
  const auto mode = in.ConsumeIntegralInRange<mode_t>(0, 07777);
  drill::DrillSettings s;
  s.LimitMin = in.ConsumeIntegral<uint32_t>();
  s.LimitSec = in.ConsumeIntegral<uint32_t>();
  s.WordsFile = in.ConsumeRandomLengthString(64);
  const std::string old = in.ConsumeRemainingBytesAsString();

  for (const fs::path& top : {folder(), cache()})
    for (const auto& entry : fs::directory_iterator(top)) fs::remove_all(entry.path());
  const fs::path& f = folder();
  fs::create_directory(f / "sub");
  const std::string longName = std::string(248, 'n') + ".ini";
  fs::path target = f / "brisklet.ini";  // where the bytes go
  std::vector<fs::path> links;
  switch (shape) {
    case File:
    case NoFile:
    case HardLinked:
      break;
    case Link:
    case Dangling:
      target = f / "real.ini";
      fs::create_symlink("real.ini", f / "brisklet.ini");
      links = {f / "brisklet.ini"};
      break;
    case Chain:
      target = f / "sub" / longName;
      fs::create_symlink("sub/a.ini", f / "brisklet.ini");
      fs::create_symlink(target, f / "sub/a.ini");
      links = {f / "brisklet.ini", f / "sub/a.ini"};
      break;
    case Loop:
      fs::create_symlink("sub/a.ini", f / "brisklet.ini");
      fs::create_symlink("../brisklet.ini", f / "sub/a.ini");
      links = {f / "brisklet.ini", f / "sub/a.ini"};
      break;
    case Folder:
      fs::create_directory(f / "brisklet.ini");
      break;
    case ShapeCount:
      break;
  }
  const bool existed = shape != NoFile && shape != Dangling && shape != Loop && shape != Folder;
  struct stat before {};
  if (existed) {
    std::ofstream(target, std::ios::binary) << old;
    if (shape == HardLinked) fs::create_hard_link(target, f / "other.ini");
    if (otherOwner) CHECK(::chown(target.c_str(), 65534, 65534) == 0);
    CHECK(::chmod(target.c_str(), mode) == 0);
    CHECK(::stat(target.c_str(), &before) == 0);
  }
  const std::vector<std::string> namesBefore = names();

  FileOps ops;
  ops.open = [&](const char* path, int flags, mode_t m) {
    return fault.now(Open) ? -1 : ::open(path, flags, m);
  };
  ops.write = [&](int fd, const void* bytes, size_t n) -> ssize_t {
    if (fault.now(Write)) return -1;
    return ::write(fd, bytes, longestWrite ? std::min(n, longestWrite) : n);
  };
  const auto real = FileOps();
  ops.reserve = [&](int fd, off_t n) { return fault.now(Reserve) ? -1 : real.reserve(fd, n); };
  ops.chown = [&](int fd, uid_t u, gid_t g) { return fault.now(Chown) ? -1 : ::fchown(fd, u, g); };
  ops.chmod = [&](int fd, mode_t m) { return fault.now(Chmod) ? -1 : ::fchmod(fd, m); };
  ops.truncate = [&](int fd, off_t n) { return fault.now(Truncate) ? -1 : ::ftruncate(fd, n); };
  ops.lock = [&](int fd, int operation) { return fault.now(Lock) ? -1 : real.lock(fd, operation); };
  // Nothing here needs to outlast the process.
  ops.sync = [&](int) { return fault.now(Sync) ? -1 : 0; };
  ops.rename = [&](const char* a, const char* b) {
    return fault.now(Rename) ? -1 : ::rename(a, b);
  };

  const std::optional<std::string> expected = settings::saveToBytes(s, existed ? old : "");
  const bool saved = settings::detail::saveWith(s, (f / "brisklet.ini").string(), ops);

  for (const fs::path& link : links) CHECK(fs::is_symlink(link));
  std::vector<std::string> namesAfter = namesBefore;
  if (saved && !existed) {
    namesAfter.push_back(target.lexically_relative(f).string());
    std::sort(namesAfter.begin(), namesAfter.end());
  }
  CHECK(names() == namesAfter);
  for (const std::string& name : names(cache())) CHECK(fs::is_directory(cache() / name));
  CHECK(contents(target) == (saved ? expected : existed ? std::optional(old) : std::nullopt));
  if (saved) {
    // Loaded back through the same links, the settings are those saved.
    drill::DrillSettings loaded{7, 7, "?"};
    settings::load(loaded, (f / "brisklet.ini").string());
    CHECK(loaded.LimitMin == s.LimitMin && loaded.LimitSec == s.LimitSec &&
          loaded.WordsFile == s.WordsFile);
  }
  const bool unsavable = shape == Loop || shape == Folder;
  if (!expected || unsavable) CHECK(!saved);
  // Only root may write a file whatever its mode.
  const bool writable = ::geteuid() == 0 || !existed || (mode & 0600) == 0600;
  if (fault.calls < fault.nth && expected && !unsavable && writable) CHECK(saved);
  if (existed) {
    struct stat after {};
    CHECK(::stat(target.c_str(), &after) == 0);
    CHECK(after.st_uid == before.st_uid && after.st_gid == before.st_gid);
    CHECK(after.st_mode == before.st_mode);
    if (shape == HardLinked) CHECK(after.st_ino == before.st_ino && after.st_nlink == 2);
  }
  return 0;
}
