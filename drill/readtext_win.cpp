// Reading a lines file on Windows: the open for a load through the wide
// API, and the reads.
#include <windows.h>

#include <algorithm>
#include <new>

#include "drill/file_win.h"
#include "drill/ioerror.h"
#include "drill/linebuilder.h"
#include "drill/readtext.h"

namespace drill {

Descriptor openLinesFile(const std::string& name, FileStatus& status) {
  // Others may read it meanwhile, not write it: a file that another program
  // holds open for writing fails with the sharing code, 32.
  Descriptor file = win::open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (!file.isOpen()) throw IoError(ioCodeFromErrno(static_cast<int>(GetLastError())));
  const std::optional<FileStatus> now = win::statusOf(win::handleOf(file));
  if (!now) throw IoError(ioCodeFromErrno(static_cast<int>(GetLastError())));
  // A console or a pipe is refused as a folder is.
  if (now->kind != FileKind::Regular) throw IoError(5);
  status = *now;
  return file;
}

namespace {

// Bytes asked of one read: a cancel waits for one of them at the most.
constexpr size_t kReadPart = size_t{64} << 20;

}  // namespace

// Reads `file` from its position to its end into the list's text, after the
// bytes in use: as far as the size it had when opened, in room made for
// that size at once, however it grows meanwhile. Not past the 4 GiB bound
// of the text, which throws std::bad_alloc.
ReadResult readText(const Descriptor& file, const FileStatus& status, LineBuilder& text) {
  const HANDLE handle = win::handleOf(file);
  const size_t begin = text.textSize();
  const uint64_t room = kMaxText - 1 - begin;  // the last entry's LF takes a byte
  LARGE_INTEGER at{};
  const LARGE_INTEGER none{};
  const uint64_t position =
      SetFilePointerEx(handle, none, &at, FILE_CURRENT) && at.QuadPart > 0 ? at.QuadPart : 0;
  const uint64_t limit = position < status.size ? status.size - position : 0;
  if (limit > room) throw std::bad_alloc();
  text.textRoom(static_cast<size_t>(limit), 0);
  size_t end = begin;
  while (end - begin < limit) {
    const auto want = static_cast<DWORD>(std::min<uint64_t>(kReadPart, limit - (end - begin)));
    DWORD put = 0;
    if (!ReadFile(handle, text.text() + end, want, &put, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return {end, static_cast<int>(error)};
    }
    if (put == 0) break;
    end += put;
    text.reach(LoadControl::Step::Reading,
               static_cast<double>(end - begin) / static_cast<double>(limit));
  }
  return {end, 0};
}

}  // namespace drill
