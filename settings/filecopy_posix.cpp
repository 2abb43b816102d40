// The copy of a lines file on POSIX: the bytes into a new file beside the
// target, synced, then renamed over it; and the new files of killed copies.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "drill/descriptor.h"
#include "drill/file.h"
#include "drill/file_posix.h"
#include "settings/durablefile_posix.h"
#include "settings/filecopy.h"

namespace settings {

using drill::Descriptor;

namespace {

constexpr size_t kChunk = size_t{1} << 20;

// Opens a regular file for reading, `st` its status; a FIFO or a device is
// refused, with EINVAL, before anything waits on it.
Descriptor openSource(const std::string& path, struct stat& st) {
  Descriptor file = drill::posix::openRegular(path, O_RDONLY, st);
  if (!file.isOpen() && st.st_mode != 0) errno = EINVAL;
  return file;
}

// Up to `size` bytes, fewer only at the end of the file; -1 on failure.
ssize_t readFull(int fd, char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

// A new file beside `target`, made with the mode a new file gets, and its
// name. It holds flock's lock while the copy runs, so that no other copy
// takes it for a killed one's, even from another machine sharing the folder.
int createBeside(const std::string& target, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = drill::folderOf(target) + detail::copyTempName(uint64_t(::getpid()), counter++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // A file system that keeps no locks still has the process's id.
      (void)::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  return -1;
}

// Whether the process `pid` runs; one of another user's runs too. No
// process has an id beyond pid_t's.
bool running(uint64_t pid) {
  if (pid > uint64_t(std::numeric_limits<pid_t>::max())) return false;
  return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// Whether the regular file `name` in the folder `dir` is locked by another
// open file: a copy under way on another machine holds its new file's lock.
bool lockedByOther(int dir, const char* name) {
  const Descriptor file(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.isOpen()) return true;  // it cannot be told
  return ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// The earlier versions' copies wrote their new files without a break: one
// untouched for a day is a killed copy's.
constexpr time_t kOldCopyAge = 24 * 60 * 60;

}  // namespace

bool sameBytes(const std::string& a, const std::string& b, const CopyProgress& progress) {
  struct stat sa {
  }, sb{};
  const Descriptor fa = openSource(a, sa);
  const Descriptor fb = openSource(b, sb);
  if (!fa.isOpen() || !fb.isOpen() || sa.st_size != sb.st_size) return false;
  const auto total = uint64_t(sa.st_size);
  uint64_t done = 0;
  std::vector<char> ba(kChunk), bb(kChunk);
  for (;;) {
    if (progress && !progress(CopyStage::Comparing, done, total)) return false;
    const ssize_t na = readFull(fa.get(), ba.data(), kChunk);
    const ssize_t nb = readFull(fb.get(), bb.data(), kChunk);
    if (na < 0 || na != nb) return false;
    if (na == 0) return true;
    if (!std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
    done += uint64_t(na);
  }
}

CopyFailure copyFileWhole(const std::string& from, const std::string& to,
                          const CopyProgress& progress) {
  struct stat st {};
  const Descriptor in = openSource(from, st);
  if (!in.isOpen()) return {errno, true};
  const uint64_t total = uint64_t(st.st_size);
  const std::optional<std::string> linked = detail::linkedFile(to);
  if (!linked) return {errno, false};
  const std::string& target = *linked;
  removeStaleCopies(drill::folderOf(target));
  std::string temp;
  Descriptor out(createBeside(target, temp));
  if (!out.isOpen()) return {errno, false};
  const auto fail = [&](int error, bool reading) {
    out.close();
    ::unlink(temp.c_str());
    return CopyFailure{error, reading};
  };
  const auto goOn = [&](CopyStage stage, uint64_t copied) {
    return !progress || progress(stage, copied, total);
  };
  const auto stopped = [&] {
    CopyFailure failure = fail(0, false);
    failure.cancelled = true;
    return failure;
  };
  std::vector<char> buffer(kChunk);
  uint64_t copied = 0;
  if (!goOn(CopyStage::Copying, 0)) return stopped();
  for (;;) {
    const ssize_t n = readFull(in.get(), buffer.data(), kChunk);
    if (n < 0) return fail(errno, true);
    if (n == 0) break;
    if (!drill::posix::writeAll(out.get(), std::string_view(buffer.data(), size_t(n))))
      return fail(errno, false);
    copied += uint64_t(n);
    if (!goOn(CopyStage::Copying, copied)) return stopped();
  }
  // On the disk before it takes the old file's place; a stop asked for
  // while the disk takes it still leaves the old file.
  if (!goOn(CopyStage::Syncing, copied)) return stopped();
  if (::fsync(out.get()) != 0 || !out.close()) return fail(errno, false);
  if (!goOn(CopyStage::Syncing, copied)) return stopped();
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno, false);
  // The rename itself, too.
  const std::string folder = drill::folderOf(target);
  const Descriptor synced(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced.isOpen()) ::fsync(synced.get());
  return {};
}

void removeStaleCopies(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  const time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const uint64_t owner = detail::copyTempOwner(name);
    const bool old = owner == 0 && detail::oldCopyTempName(name);
    if (owner == 0 && !old) continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    // A process's own are of a copy under way.
    const bool stale =
        old ? now - st.st_mtime > kOldCopyAge
            : owner != uint64_t(::getpid()) && !running(owner) && !lockedByOther(fd, name.c_str());
    if (stale) ::unlinkat(fd, name.c_str(), 0);
  }
  ::closedir(dir);
}

}  // namespace settings
