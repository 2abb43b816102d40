// Reading a lines file on POSIX: the open for a load, and the reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "drill/file_posix.h"
#include "drill/ioerror.h"
#include "drill/linebuilder.h"
#include "drill/readtext.h"

namespace drill {

Descriptor openLinesFile(const std::string& name, FileStatus& status) {
  struct stat st {};
  Descriptor file = posix::openRegular(name, O_RDONLY, st);
  if (!file.isOpen()) {
    const int err = errno;
    // A folder, a FIFO or a device is refused as Windows refuses a folder;
    // the open did not wait for a FIFO's writer.
    if (st.st_mode != 0) throw IoError(5);
    throw IoError(err == ENOENT ? missingCode(name) : ioCodeFromErrno(err));
  }
  // The reads themselves may wait, as for any file.
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    throw IoError(ioCodeFromErrno(errno));
  status = posix::statusFrom(st);
  return file;
}

namespace {

// Bytes asked of one read: a cancel waits for one of them at the most.
constexpr size_t kReadPart = size_t{64} << 20;

}  // namespace

// Reads `file` from its position to its end into the list's text, after the
// bytes in use. A regular file is read as far as the size it has now, in
// room made for that size at once, however it grows meanwhile; a file that
// reports no size (a pipe, /proc) grows the text as it comes. Neither goes
// past the 4 GiB bound of the text, which throws std::bad_alloc.
ReadResult readText(const Descriptor& file, const FileStatus& status, LineBuilder& text) {
  const int fd = file.get();
  const size_t begin = text.textSize();
  const uint64_t room = kMaxText - 1 - begin;  // the last entry's LF takes a byte
  uint64_t limit = room;
  const bool sized = status.kind == FileKind::Regular && status.size > 0;
  if (sized) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const uint64_t size = status.size;
    limit = at >= 0 && static_cast<uint64_t>(at) < size ? size - static_cast<uint64_t>(at) : 0;
    if (limit > room) throw std::bad_alloc();
  }
  text.textRoom(sized ? static_cast<size_t>(limit) : 64 * 1024, 0);
  size_t end = begin;
  for (;;) {
    const uint64_t got = end - begin;
    if (got == limit) {
      if (sized) return {end, 0};
      // At the bound: a file with more than this does not fit.
      char more;
      ssize_t extra;
      do extra = ::read(fd, &more, 1);
      while (extra < 0 && errno == EINTR);
      if (extra < 0) return {end, errno};
      if (extra > 0) throw std::bad_alloc();
      return {end, 0};
    }
    if (text.textCapacity() - end <= 1) text.textRoom(end - begin + 1, end - begin);  // grows
    const size_t want = static_cast<size_t>(
        std::min<uint64_t>({text.textCapacity() - end - 1, kReadPart, limit - got}));
    const ssize_t put = ::read(fd, text.text() + end, want);
    if (put < 0) {
      if (errno == EINTR) continue;
      return {end, errno};
    }
    if (put == 0) return {end, 0};
    end += static_cast<size_t>(put);
    text.reach(LoadControl::Step::Reading,
               sized ? static_cast<double>(end - begin) / static_cast<double>(limit) : 0);
  }
}

}  // namespace drill
