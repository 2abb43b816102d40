// The copy of a lines file on POSIX: the bytes into a new file beside the
// target, synced, then renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "drill/descriptor.h"
#include "drill/file.h"
#include "drill/file_posix.h"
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

// A new file beside `target`, made with the mode a new file gets, and its name.
int createBeside(const std::string& target, std::string& name) {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    name = drill::folderOf(target) + ".brisklet-copy-" + suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Where a link in the target's place points, so that the link stays; the
// path itself when it names nothing yet.
std::string resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  const std::optional<drill::FileStatus> sa = drill::statusOf(a);
  const std::optional<drill::FileStatus> sb = drill::statusOf(b);
  return sa && sb && sa->id == sb->id;
}

bool sameBytes(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const Descriptor fa = openSource(a, sa);
  const Descriptor fb = openSource(b, sb);
  if (!fa.isOpen() || !fb.isOpen() || sa.st_size != sb.st_size) return false;
  std::vector<char> ba(kChunk), bb(kChunk);
  for (;;) {
    const ssize_t na = readFull(fa.get(), ba.data(), kChunk);
    const ssize_t nb = readFull(fb.get(), bb.data(), kChunk);
    if (na < 0 || na != nb) return false;
    if (na == 0) return true;
    if (!std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
  }
}

CopyFailure copyFileWhole(const std::string& from, const std::string& to) {
  struct stat st {};
  const Descriptor in = openSource(from, st);
  if (!in.isOpen()) return {errno, true};
  const std::string target = resolved(to);
  std::string temp;
  Descriptor out(createBeside(target, temp));
  if (!out.isOpen()) return {errno, false};
  const auto fail = [&](int error, bool reading) {
    ::unlink(temp.c_str());
    return CopyFailure{error, reading};
  };
  std::vector<char> buffer(kChunk);
  for (;;) {
    const ssize_t n = readFull(in.get(), buffer.data(), kChunk);
    if (n < 0) return fail(errno, true);
    if (n == 0) break;
    if (!drill::posix::writeAll(out.get(), std::string_view(buffer.data(), size_t(n))))
      return fail(errno, false);
  }
  // On the disk before it takes the old file's place.
  if (::fsync(out.get()) != 0 || !out.close()) return fail(errno, false);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno, false);
  // The rename itself, too.
  const std::string folder = drill::folderOf(target);
  const Descriptor synced(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced.isOpen()) ::fsync(synced.get());
  return {};
}

}  // namespace settings
