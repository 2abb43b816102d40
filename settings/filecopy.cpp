#include "settings/filecopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace settings {

namespace {

constexpr size_t kChunk = size_t{1} << 20;

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes it now; errno set when the close reports a failed write.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Opens a regular file for reading; a FIFO or a device is refused before
// anything waits on it.
int openRegular(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  const int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (err == 0) return fd;
  ::close(fd);
  errno = err;
  return -1;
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

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// A new file beside `target`, made with the mode a new file gets, and its name.
int createBeside(const std::string& target, std::string& name) {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    name = folderOf(target) + ".brisklet-copy-" + suffix;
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
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool sameBytes(const std::string& a, const std::string& b) {
  Fd fa(openRegular(a));
  Fd fb(openRegular(b));
  if (fa.get() < 0 || fb.get() < 0) return false;
  struct stat sa, sb;
  if (::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0 || sa.st_size != sb.st_size)
    return false;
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
  Fd in(openRegular(from));
  if (in.get() < 0) return {errno, true};
  const std::string target = resolved(to);
  std::string temp;
  Fd out(createBeside(target, temp));
  if (out.get() < 0) return {errno, false};
  const auto fail = [&](int error, bool reading) {
    ::unlink(temp.c_str());
    return CopyFailure{error, reading};
  };
  std::vector<char> buffer(kChunk);
  for (;;) {
    const ssize_t n = readFull(in.get(), buffer.data(), kChunk);
    if (n < 0) return fail(errno, true);
    if (n == 0) break;
    if (!writeAll(out.get(), buffer.data(), size_t(n))) return fail(errno, false);
  }
  // On the disk before it takes the old file's place.
  if (::fsync(out.get()) != 0 || !out.close()) return fail(errno, false);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno, false);
  // The rename itself, too.
  Fd folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return {};
}

}  // namespace settings
