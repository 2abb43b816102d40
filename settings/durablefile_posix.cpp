// The durable save on POSIX: the lock (flock), the copy of the old bytes
// for a file written over, the replace by rename or the write in place, and
// the stale copies and temporaries of killed saves.
#include "settings/durablefile_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drill/descriptor.h"
#include "drill/file.h"
#include "drill/file_posix.h"
#include "settings/durablefile.h"
#include "settings/folders.h"

namespace settings {

std::optional<std::string> detail::linkedFile(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    // A link that grew since the lstat is read again.
    if (static_cast<size_t>(n) == target.size()) continue;
    target.resize(static_cast<size_t>(n));
    path = target.starts_with('/') ? target : drill::folderOf(path) + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

namespace {

using drill::Descriptor;
using drill::FileId;
using drill::folderOf;
using drill::posix::openRegular;
using drill::posix::writeAll;

// Up to `size` bytes of the file `fd` from `offset`, fewer at its end;
// nullopt when it cannot be read.
std::optional<std::string> readAt(int fd, uint64_t offset, size_t size) {
  std::string out(size, '\0');
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return out;
}

bool readAll(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

void syncFolder(const std::string& path) {
  const std::string folder = folderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// What a save names its files in the file's folder: its temporaries
// ".brisklet-PID-N.tmp", and the copies of old bytes ".brisklet-DEV-INO.old".
constexpr std::string_view kNamePrefix = ".brisklet-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kCopySuffix = ".old";

// A new file in `folder`, created exclusively, so that no other file is
// touched before the rename. Its name is short whatever the saved file's
// name, so that a name near the length limit still saves; it is returned in
// `name`. The name holds the process's id, so that a later save can tell
// the temporary of a killed save from that of a save under way.
int createTemp(const detail::FileOps& ops, const std::string& folder, mode_t mode,
               std::string& name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + std::string(kNamePrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + std::string(kTempSuffix);
    const int fd = ops.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Digits only, as a number that fits `T`.
template <typename T>
std::optional<T> digitsValue(std::string_view text) {
  T value{};
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The process that made the temporary `name` (as createTemp names them).
std::optional<pid_t> tempOwner(std::string_view name) {
  if (!name.starts_with(kNamePrefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
  name = name.substr(kNamePrefix.size(), name.size() - kNamePrefix.size() - kTempSuffix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || !digitsValue<unsigned>(name.substr(dash + 1)))
    return std::nullopt;
  const std::optional<pid_t> pid = digitsValue<pid_t>(name.substr(0, dash));
  if (!pid || *pid <= 0) return std::nullopt;
  return pid;
}

// Whether the process `pid` runs; one of another user's runs too.
bool running(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// The user's cache folder for this program, with its slash; "" when there
// is no home to put it in.
std::string cacheFolder() {
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
    base = cache;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    base = std::string(home) + "/.cache";
  else
    return {};
  if (base.back() != '/') base += '/';
  return base + "brisklet/";
}

// Makes `folder` (ending in '/') and any missing folder above it, each the
// user's alone. False unless `folder` is then a folder itself, not a link
// to one.
bool makeOwnFolder(const std::string& folder) {
  struct stat st {};
  return makeFolder(folder) && ::lstat(folder.substr(0, folder.size() - 1).c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

// ---------------------------------------------------------------------------
// The lock. Every load and save holds flock's lock on the file for its whole
// length, so that none reads a file that another is writing, and saves of
// several instances follow one another. flock locks the file itself, so it
// holds across the file's hard links; the system drops it when its holder
// ends, killed or not.

constexpr auto kLockWait = std::chrono::seconds(3);

int lockWaiting(int fd, int operation) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  long pauseNs = 1000000;
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return -1;
    const timespec pause{0, pauseNs};
    ::nanosleep(&pause, nullptr);
    pauseNs = std::min(pauseNs * 2, 20000000L);
  }
}

// The file at `target`, open for reading and locked with `operation`, once
// `target` is still its name: a save that replaced the file while this one
// waited leaves the lock of the file it replaced. `st` is the file as it is
// once locked; `locked` is false where the file system keeps no locks.
// Closed with errno set otherwise: ENOENT for no file, EWOULDBLOCK for a
// lock held too long.
Descriptor openLocked(const detail::FileOps& ops, const std::string& target, int operation,
                      struct stat& st, bool& locked) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Descriptor fd = openRegular(target, O_RDONLY, st, ops.open);
    if (!fd.isOpen()) return fd;
    locked = ops.lock(fd.get(), operation) == 0;
    if (!locked && errno == EWOULDBLOCK) {
      fd.close();
      errno = EWOULDBLOCK;
      return fd;
    }
    struct stat named {};
    if (::stat(target.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
        named.st_ino == st.st_ino && ::fstat(fd.get(), &st) == 0)
      return fd;
  }
  errno = EWOULDBLOCK;
  return Descriptor();
}

// ---------------------------------------------------------------------------
// The copy of the old bytes. A file written over is first copied, whole, so
// that a save killed part way can be undone: the copy is made through a
// temporary that takes its name once it is on the disk (so it is whole or
// absent), and is removed once the file's new bytes are. It is named after
// the file's device and inode, which every name of the file shares, and
// lies beside the file, where whoever may write the file finds it, or in the
// user's cache folder where the file's folder takes no new file. It holds
// the new bytes too, so that a save killed after it had written them all is
// not undone, and a file that someone changed since, or a new file that got
// the inode, is left alone. It names the file it was made for: a copy whose
// file is gone or was replaced is of no use, and would only wait for a new
// file to get the inode, so the next load or save removes it.
//
// The head, one line: the mark, the save's process, the file's device and
// inode, the sizes of the three texts that follow (the file's name from the
// root, the old bytes, the new bytes) and their checksum.

constexpr std::string_view kCopyMark = "brisklet-old-bytes/2";
// A copy of the first format names no file: "/1 pid dev ino old new sum".
constexpr std::string_view kFirstCopyMark = "brisklet-old-bytes/1";
// The head's line is shorter than this, whatever its numbers.
constexpr size_t kMaxCopyLine = 256;
constexpr size_t kMaxCopyPath = PATH_MAX;
// More than a save adds to a file: three lines of a few kilobytes at most.
constexpr size_t kCopySlack = 64 * 1024;

std::string copyName(const struct stat& st) {
  return std::string(kNamePrefix) + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) +
         std::string(kCopySuffix);
}

// The file whose copy `name` is, by the name (as copyName gives it).
std::optional<FileId> copyOf(std::string_view name) {
  if (!name.starts_with(kNamePrefix) || !name.ends_with(kCopySuffix)) return std::nullopt;
  name = name.substr(kNamePrefix.size(), name.size() - kNamePrefix.size() - kCopySuffix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<uint64_t> dev = digitsValue<uint64_t>(name.substr(0, dash));
  const std::optional<uint64_t> ino = digitsValue<uint64_t>(name.substr(dash + 1));
  if (!dev || !ino) return std::nullopt;
  return FileId{*dev, *ino};
}

uint64_t checksum(std::initializer_list<std::string_view> parts) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (const std::string_view part : parts) {
    for (const char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  }
  return hash;
}

// `path` from the root, so that any process finds the file by it; "" where
// the working folder cannot be told or the name is too long for a copy.
std::string fromRoot(const std::string& path) {
  std::string full = path;
  if (!path.starts_with('/')) {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) return {};
    full = std::string(folder) + "/" + path;
  }
  return full.size() <= kMaxCopyPath ? full : std::string();
}

// What a copy's head tells.
struct CopyHead {
  pid_t pid = 0;  // of the save that made it
  FileId file;
  std::string path;  // of the file; "" in a copy of the first format
  size_t oldSize = 0;
  size_t freshSize = 0;
  uint64_t sum = 0;
  uint64_t textsAt = 0;  // where the old bytes start
};

// The head of the copy open as `fd`, of `size` bytes in all: nullopt unless
// it is a copy's, its sizes adding up to `size`. Reads a few kilobytes at
// most, however big the file.
std::optional<CopyHead> readCopyHead(int fd, uint64_t size) {
  const std::optional<std::string> start = readAt(fd, 0, kMaxCopyLine + kMaxCopyPath);
  if (!start) return std::nullopt;
  const size_t end = start->find('\n');
  if (end >= kMaxCopyLine) return std::nullopt;
  std::vector<std::string_view> fields;
  for (std::string_view line(start->data(), end); !line.empty();) {
    const size_t space = std::min(line.find(' '), line.size());
    fields.push_back(line.substr(0, space));
    line.remove_prefix(std::min(space + 1, line.size()));
  }
  const bool first = !fields.empty() && fields[0] == kFirstCopyMark;
  if (first ? fields.size() != 7 : (fields.size() != 8 || fields[0] != kCopyMark))
    return std::nullopt;
  size_t field = 1;
  const auto next = [&] { return fields[field++]; };
  const auto pid = digitsValue<pid_t>(next());
  const auto dev = digitsValue<uint64_t>(next());
  const auto ino = digitsValue<uint64_t>(next());
  const auto pathSize = first ? std::optional<size_t>(0) : digitsValue<size_t>(next());
  const auto oldSize = digitsValue<size_t>(next());
  const auto freshSize = digitsValue<size_t>(next());
  const auto sum = digitsValue<uint64_t>(next());
  if (!pid || *pid <= 0 || !dev || !ino || !pathSize || *pathSize > kMaxCopyPath || !oldSize ||
      !freshSize || !sum || start->size() < end + 1 + *pathSize)
    return std::nullopt;
  uint64_t total = end + 1;
  for (const size_t part : {*pathSize, *oldSize, *freshSize}) {
    if (total > size || part > size - total) return std::nullopt;
    total += part;
  }
  if (total != size) return std::nullopt;
  return CopyHead{.pid = *pid,
                  .file = {*dev, *ino},
                  .path = start->substr(end + 1, *pathSize),
                  .oldSize = *oldSize,
                  .freshSize = *freshSize,
                  .sum = *sum,
                  .textsAt = end + 1 + *pathSize};
}

// The regular file `name` in the folder `dir`, open for reading, its status
// in `st`; -1 for anything else, which is not opened (a link, a device).
int openCopy(int dir, const char* name, struct stat& st) {
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return -1;
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the copy `copy` was made by someone who could have written the
// file `file` anyway: its owner, root, the file's owner, or (having given it
// the file's group) a member of a group that may write the file.
bool trusted(const struct stat& copy, const struct stat& file) {
  return copy.st_uid == ::geteuid() || copy.st_uid == 0 || copy.st_uid == file.st_uid ||
         (copy.st_gid == file.st_gid && (file.st_mode & S_IWGRP));
}

// The folders where a copy of a file may lie: the file's own, and the
// user's cache folder. The cache folder is the program's own, which it
// makes: a link in its place is no cache folder, and nothing is read,
// written or removed through it.
struct CopyFolder {
  std::string path;  // with its slash; "" for the working folder
  bool cache = false;
};

std::vector<CopyFolder> copyFolders(const std::string& target) {
  std::vector<CopyFolder> folders = {{folderOf(target), false}};
  const std::string cache = cacheFolder();
  if (!cache.empty() && cache != folders.front().path) folders.push_back({cache, true});
  return folders;
}

int openFolder(const CopyFolder& folder) {
  if (folder.path.empty()) return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!folder.cache) return ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without its slash, which would follow a link.
  const std::string path = folder.path.substr(0, folder.path.size() - 1);
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the copy `name` in the folder `dir`, by its name a copy of the
// file `id`, belongs to no file any more: the file it names is gone or is
// another file now, and the save that made it no longer runs.
bool orphan(int dir, const char* name, const FileId& id) {
  struct stat st {};
  const Descriptor in(openCopy(dir, name, st));
  if (in.get() < 0) return false;
  const std::optional<CopyHead> head = readCopyHead(in.get(), static_cast<uint64_t>(st.st_size));
  if (!head || head->path.empty() || head->file != id) return false;
  struct stat named {};
  if (::stat(head->path.c_str(), &named) == 0) {
    if (named.st_dev == head->file.device && named.st_ino == head->file.node) return false;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return false;  // it cannot be told
  }
  return !running(head->pid);
}

// Removes from `folder` what killed saves left there and no save will use:
// the copies that belong to no file any more and, with `temps`, the
// temporaries whose process no longer runs. The copy of the file `file`
// (the one being loaded or saved) is left to mend, which judges it by the
// file's bytes; whatever a save under way uses is left to it.
void tidyFolder(const CopyFolder& folder, const struct stat* file, bool temps) {
  const int fd = openFolder(folder);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (const std::optional<pid_t> pid = tempOwner(entry->d_name)) {
      if (temps && *pid != ::getpid() && !running(*pid)) ::unlinkat(fd, entry->d_name, 0);
      continue;
    }
    const std::optional<FileId> id = copyOf(entry->d_name);
    if (!id || (file && id->device == file->st_dev && id->node == file->st_ino)) continue;
    if (orphan(fd, entry->d_name, *id)) ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Tidies the folders where copies of the file `target` lie (tidyFolder).
void tidyFolders(const std::string& target, bool temps) {
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  for (const CopyFolder& folder : copyFolders(target))
    tidyFolder(folder, exists ? &st : nullptr, temps);
}

// Whether `now` is what writing `fresh` over `old` from the start can leave
// when cut short: a byte of one or the other at each place, and zeros where
// the room for a longer file was reserved; no shorter than the shorter (the
// file is cut to the new size only once it holds them all), no longer than
// the longer.
bool partWritten(std::string_view now, std::string_view old, std::string_view fresh) {
  if (now.size() < std::min(old.size(), fresh.size()) ||
      now.size() > std::max(old.size(), fresh.size()))
    return false;
  for (size_t i = 0; i < now.size(); ++i) {
    const char c = now[i];
    if ((i < old.size() && c == old[i]) || (i < fresh.size() && c == fresh[i]) ||
        (i >= old.size() && c == '\0'))
      continue;
    return false;
  }
  return true;
}

enum class Outcome { Saved, Failed, InPlace };

// Writes `bytes` to a new file that then takes `target`'s name. With `old`
// (the file there now), the new file first gets its owner, group and mode;
// InPlace, with nothing changed, when it cannot, or when the folder takes no
// new file: the file is then written over.
Outcome replaceWhole(const detail::FileOps& ops, const std::string& target, std::string_view bytes,
                     const struct stat* old) {
  std::string tempName;
  // Private until it has the old file's mode.
  Descriptor out(createTemp(ops, folderOf(target), old ? 0600 : 0666, tempName));
  if (out.get() < 0)
    return old && (errno == EACCES || errno == EPERM) ? Outcome::InPlace : Outcome::Failed;
  const auto dropTemp = [&](Outcome outcome) {
    if (out.get() >= 0) out.close();
    ::unlink(tempName.c_str());
    return outcome;
  };

  if (old) {
    struct stat st {};
    const bool kept = ::fstat(out.get(), &st) == 0 &&
                      ((st.st_uid == old->st_uid && st.st_gid == old->st_gid) ||
                       ops.chown(out.get(), old->st_uid, old->st_gid) == 0) &&
                      // After the owner, which may clear the set-id bits.
                      ops.chmod(out.get(), old->st_mode & 07777) == 0;
    if (!kept) return dropTemp(Outcome::InPlace);
  }

  bool ok = writeAll(out.get(), bytes, ops.write) && ops.sync(out.get()) == 0;
  ok = out.close() && ok;
  ok = ok && ops.rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) return dropTemp(Outcome::Failed);
  // The new name is in place; make it last. Failing here cannot bring the
  // old file back, so it is not reported.
  syncFolder(target);
  return Outcome::Saved;
}

bool writeFromStart(int fd, std::string_view bytes, const detail::FileOps& ops) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes, ops.write) &&
         ops.truncate(fd, static_cast<off_t>(bytes.size())) == 0 && ops.sync(fd) == 0;
}

// Gives the copy of the file `st` the file's group and its owner's and
// group's read and write bits, so that whoever may write the file can put
// the copy back. Best effort: a copy that stays private is as safe.
void shareLikeFile(const detail::FileOps& ops, int fd, const struct stat& st) {
  const uid_t owner = ::geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1);
  (void)ops.chown(fd, owner, st.st_gid);
  (void)ops.chmod(fd, (st.st_mode & 0660) | 0600);
}

// Puts the copy of `old`, with `fresh`, of the file `st` (whose name is
// `target`) on the disk; its path, or nullopt when it cannot be made.
std::optional<std::string> keepCopy(const detail::FileOps& ops, const std::string& target,
                                    const struct stat& st, std::string_view old,
                                    std::string_view fresh) {
  const std::string path = fromRoot(target);
  std::string text = std::string(kCopyMark) + " " + std::to_string(::getpid()) + " " +
                     std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                     std::to_string(path.size()) + " " + std::to_string(old.size()) + " " +
                     std::to_string(fresh.size()) + " " +
                     std::to_string(checksum({path, old, fresh})) + "\n";
  text.append(path).append(old).append(fresh);
  for (const bool inCache : {false, true}) {
    const std::string folder = inCache ? cacheFolder() : folderOf(target);
    if (inCache && (folder.empty() || !makeOwnFolder(folder))) return std::nullopt;
    std::string tempName;
    Descriptor out(createTemp(ops, folder, 0600, tempName));
    if (out.get() < 0) {
      if (!inCache && (errno == EACCES || errno == EPERM)) continue;
      return std::nullopt;
    }
    if (!inCache) shareLikeFile(ops, out.get(), st);
    bool ok = writeAll(out.get(), text, ops.write) && ops.sync(out.get()) == 0;
    ok = out.close() && ok;
    const std::string name = folder + copyName(st);
    if (ok && ops.rename(tempName.c_str(), name.c_str()) == 0) {
      // On the disk before the first byte of the file changes.
      syncFolder(name);
      return name;
    }
    ::unlink(tempName.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

// Writes `bytes` over the file `target` (still the file `st`).
bool writeOver(const detail::FileOps& ops, const std::string& target, const struct stat& st,
               std::string_view bytes) {
  struct stat now {};
  Descriptor fd = openRegular(target, O_WRONLY, now, ops.open);
  return fd.get() >= 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
         writeFromStart(fd.get(), bytes, ops);
}

// What the bytes of a file are to a copy made for it.
enum class Standing {
  Whole,        // its old bytes or its new ones
  PartWritten,  // what writing the new over the old can leave when cut short
  NotItsFile,   // neither: the file was changed since, or another file got the inode
  Unknown,      // the copy is not whole, or too big to be read
};

// The standing of `bytes` to the copy `head`, open as `fd`, whose old bytes
// go into `old` where they are read. The texts are read only where they may
// be the file's: until the new bytes are all written the file holds at
// least as many as the old, and the new are longer than the old only by
// what a save adds, so that what is read is never much more than the file.
// (New bytes far shorter than the old leave the copy unread: a save written
// over replaces it, and once the file is another a load or a save removes
// it.)
Standing standingOf(int fd, const CopyHead& head, const std::string& bytes, std::string& old) {
  if (bytes.size() < std::min(head.oldSize, head.freshSize) ||
      bytes.size() > std::max(head.oldSize, head.freshSize))
    return Standing::NotItsFile;
  if (std::max(head.oldSize, head.freshSize) - bytes.size() > kCopySlack) return Standing::Unknown;
  const std::optional<std::string> texts = readAt(fd, head.textsAt, head.oldSize + head.freshSize);
  if (!texts || texts->size() != head.oldSize + head.freshSize) return Standing::Unknown;
  const std::string_view was = std::string_view(*texts).substr(0, head.oldSize);
  const std::string_view fresh = std::string_view(*texts).substr(head.oldSize);
  if (checksum({head.path, was, fresh}) != head.sum) return Standing::Unknown;
  old.assign(was);
  if (bytes == was || bytes == fresh) return Standing::Whole;
  return partWritten(bytes, was, fresh) ? Standing::PartWritten : Standing::NotItsFile;
}

// Undoes what a killed save left of the file `st` (named `target`), whose
// bytes now are `bytes`, by the copies it left: a file that such a save had
// only partly written gets its old bytes back, and each copy that is done
// with, or whose bytes the file's show to be another file's, is removed.
// A copy is used only by the one holding the file's lock, or, where the
// file system keeps no locks, once its save no longer runs; otherwise, and
// where the file cannot be written, `bytes` becomes what the file held
// before that save, and the file and the copy stay. False when the file is
// not whole on the disk.
bool mend(const detail::FileOps& ops, const std::string& target, const struct stat& st, bool locked,
          std::string& bytes) {
  bool whole = true;
  const std::string name = copyName(st);
  for (const CopyFolder& folder : copyFolders(target)) {
    const Descriptor dir(openFolder(folder));
    struct stat copyStat {};
    const Descriptor in(dir.get() < 0 ? -1 : openCopy(dir.get(), name.c_str(), copyStat));
    if (in.get() < 0 || !trusted(copyStat, st)) continue;
    const std::optional<CopyHead> head =
        readCopyHead(in.get(), static_cast<uint64_t>(copyStat.st_size));
    if (!head || head->file.device != st.st_dev || head->file.node != st.st_ino) continue;
    const bool mine = locked || !running(head->pid);
    std::string old;
    const Standing found = standingOf(in.get(), *head, bytes, old);
    if (found == Standing::Unknown) continue;
    if (found == Standing::PartWritten) {
      if (!(mine && writeOver(ops, target, st, old))) {
        bytes = old;
        whole = false;
        continue;
      }
      bytes = old;
    }
    if (mine) ::unlinkat(dir.get(), name.c_str(), 0);
  }
  return whole;
}

// Writes `bytes` over the file `target`, whose bytes now are `old`, keeping
// the file itself with its owner, group, mode and every name it has. A copy
// of the old bytes is made first, so that a kill at any point can be undone;
// then the room is reserved, so that a full disk fails before a byte
// changes; a write that fails later puts the old bytes back.
bool rewriteInPlace(const detail::FileOps& ops, const std::string& target,
                    const struct stat& oldStat, std::string_view old, std::string_view bytes) {
  struct stat st {};
  Descriptor fd = openRegular(target, O_WRONLY, st, ops.open);
  if (fd.get() < 0) return false;
  // Another file put in its place since it was read is left alone.
  if (st.st_dev != oldStat.st_dev || st.st_ino != oldStat.st_ino) return false;
  const std::optional<std::string> copy = keepCopy(ops, target, oldStat, old, bytes);
  if (!copy) return false;
  // The copy goes once the file is whole on the disk again.
  const auto done = [&](bool saved) {
    ::unlink(copy->c_str());
    return saved;
  };
  if (ops.reserve(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
    // A reservation that fell back to growing the file may have grown it.
    struct stat now {};
    if (::fstat(fd.get(), &now) == 0 && now.st_size == static_cast<off_t>(old.size()))
      return done(false);
    if (ops.truncate(fd.get(), static_cast<off_t>(old.size())) == 0 && ops.sync(fd.get()) == 0)
      return done(false);
    return false;
  }
  if (writeFromStart(fd.get(), bytes, ops)) return done(true);
  if (writeFromStart(fd.get(), old, ops)) return done(false);
  return false;
}

// Room on the disk for the first `size` bytes of the file, the file's bytes
// and size unchanged.
int reserveRoom(int fd, off_t size) {
  if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return -1;
  // A file system without fallocate: glibc's posix_fallocate writes the
  // room past the end, growing the file with zeros that the write replaces.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  if (size <= st.st_size) return 0;
  const int error = ::posix_fallocate(fd, st.st_size, size - st.st_size);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

}  // namespace

std::string readDurably(const std::string& path) {
  const detail::FileOps ops;
  const std::string target = detail::linkedFile(path).value_or(path);
  tidyFolders(target, false);
  std::string bytes;
  struct stat st {};
  bool locked = false;
  Descriptor in = openLocked(ops, target, LOCK_EX, st, locked);
  // A save that holds the lock so long has stopped; its file is read as it
  // was before it.
  if (!in.isOpen() && errno == EWOULDBLOCK) in = openRegular(target, O_RDONLY, st, ops.open);
  if (in.isOpen()) {
    if (!readAll(in.get(), bytes))
      bytes.clear();
    else
      mend(ops, target, st, locked, bytes);
  }
  return bytes;
}

bool saveDurably(const std::string& path, const Rewrite& rewrite) {
  return detail::saveDurably(path, rewrite, detail::FileOps());
}

namespace detail {

FileOps::FileOps()
    : open([](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }),
      write([](int fd, const void* data, size_t size) { return ::write(fd, data, size); }),
      reserve(reserveRoom),
      chown(::fchown),
      chmod(::fchmod),
      truncate(::ftruncate),
      sync(::fsync),
      rename(::rename),
      lock(lockWaiting) {}

bool saveDurably(const std::string& path, const Rewrite& rewrite, const FileOps& ops) {
  const std::optional<std::string> target = detail::linkedFile(path);
  if (!target) return false;
  tidyFolders(*target, true);

  // The old file, to keep everything in it that the new bytes keep, locked
  // until the save is done. A file that is there but cannot be read, or
  // that we may not write, is left alone.
  std::string old;
  struct stat oldStat {};
  bool locked = false;
  const Descriptor in = openLocked(ops, *target, LOCK_EX, oldStat, locked);
  if (!in.isOpen() && errno != ENOENT) return false;
  const bool existed = in.isOpen();
  if (existed) {
    if (!readAll(in.get(), old)) return false;
    if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) return false;
    // Never saved on top of what a killed save left part written.
    if (!mend(ops, *target, oldStat, locked, old)) return false;
  }

  const std::optional<std::string> bytes = rewrite(old);
  if (!bytes) {
    errno = EILSEQ;
    return false;
  }
  if (!existed) return replaceWhole(ops, *target, *bytes, nullptr) == Outcome::Saved;

  // A new file would drop the other names of a file with hard links, and
  // one that cannot get the old owner and group would lock them out: such a
  // file is written over instead.
  if (oldStat.st_nlink == 1) {
    const Outcome outcome = replaceWhole(ops, *target, *bytes, &oldStat);
    if (outcome != Outcome::InPlace) return outcome == Outcome::Saved;
  }
  return rewriteInPlace(ops, *target, oldStat, old, *bytes);
}

}  // namespace detail
}  // namespace settings
