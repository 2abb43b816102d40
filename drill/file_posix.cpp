// The file room on POSIX: closing a descriptor, a name's status, opening a
// regular file and writing one whole.
#include "drill/file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace drill {

// Wraps the system's file calls so that callers see a Descriptor, a FileStatus or a bool instead
// of raw results. Both statusOf forms turn a struct stat into a FileStatus through statusFrom,
// while openRegular hands the raw struct to its caller. The cause of a failed call stays in errno,
// so it must be read before another system call.
bool Descriptor::close() {
  // The handle is let go before the close, so even a failed close leaves nothing for the
  // destructor to close again; by then the number may belong to another file.
  const Handle handle = release();
  return handle != kNone && ::close(handle) == 0;
}

std::optional<FileStatus> statusOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return posix::statusFrom(st);
}

std::optional<FileStatus> statusOf(const Descriptor& file) {
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return std::nullopt;
  return posix::statusFrom(st);
}

namespace posix {

FileStatus statusFrom(const struct stat& st) {
  return {.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
                  : S_ISDIR(st.st_mode) ? FileKind::Folder
                                        : FileKind::Other,
          .size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0,
          .id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}};
}

Descriptor openRegular(const std::string& path, int flags, struct stat& st, const OpenCall& open) {
  int fd;
  do fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0);
  while (fd < 0 && errno == EINTR);
  Descriptor file(fd < 0 ? Descriptor::kNone : fd);
  if (!file.isOpen()) return file;
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    // Closing may overwrite errno, so fstat's error is kept across it.
    const int error = errno;
    file.close();
    errno = error;
    return file;
  }
  st = now;
  if (!S_ISREG(st.st_mode)) {
    file.close();
    // Set after the close, which could otherwise replace it.
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
  }
  return file;
}

Descriptor openRegular(const std::string& path, int flags, struct stat& st) {
  return openRegular(path, flags, st, [](const char* name, int how, mode_t mode) {
    return ::open(name, how, mode);
  });
}

bool writeAll(int fd, std::string_view bytes, const WriteCall& write) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // After a short write the rest is offered again: of 10 bytes with 4 taken, the next call gets
    // 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool writeAll(int fd, std::string_view bytes) {
  return writeAll(fd, bytes,
                  [](int to, const void* data, size_t size) { return ::write(to, data, size); });
}

}  // namespace posix
}  // namespace drill
