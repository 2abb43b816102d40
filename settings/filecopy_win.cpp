// The copy of a lines file on Windows: the bytes into a new file beside the
// target, flushed to the disk, then moved over it in one step; and the new
// files of killed copies.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "drill/descriptor.h"
#include "drill/file.h"
#include "drill/file_win.h"
#include "settings/filecopy.h"

namespace settings {

using drill::Descriptor;
namespace win = drill::win;

namespace {

constexpr DWORD kChunk = DWORD{1} << 20;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A regular file open for reading, others reading it meanwhile; anything
// else is refused with ERROR_INVALID_PARAMETER, as the POSIX side refuses a
// device.
Descriptor openSource(const std::string& path, uint64_t& size) {
  Descriptor file = win::open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (!file.isOpen()) return file;
  const std::optional<drill::FileStatus> status = win::statusOf(win::handleOf(file));
  if (!status || status->kind != drill::FileKind::Regular) {
    win::failedWith(ERROR_INVALID_PARAMETER);
    return Descriptor();
  }
  size = status->size;
  return file;
}

// Up to `size` bytes, fewer only at the end of the file; false on failure.
bool readFull(HANDLE file, char* data, DWORD size, DWORD& done) {
  done = 0;
  while (done < size) {
    DWORD n = 0;
    if (!ReadFile(file, data + done, size - done, &n, nullptr))
      return GetLastError() == ERROR_HANDLE_EOF ? true : win::failed();
    if (n == 0) break;
    done += n;
  }
  return true;
}

// A new file beside `target`, and its name. Open, it is shared with no
// one, so that no other copy can remove it while this one writes it.
Descriptor createBeside(const std::string& target, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = drill::folderOf(target) + detail::copyTempName(GetCurrentProcessId(), counter++);
    Descriptor file = win::open(name, GENERIC_WRITE, 0, CREATE_NEW);
    if (file.isOpen() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return Descriptor();
}

// Whether the process `pid` runs; one of another user's, which cannot be
// opened, too.
bool running(uint64_t pid) {
  if (pid > MAXDWORD) return false;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

// The earlier versions' copies wrote their new files without a break: one
// untouched for a day is a killed copy's.
constexpr uint64_t kOldCopyAge = uint64_t{24} * 60 * 60 * 10000000;  // in 100 ns

uint64_t ticksOf(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

}  // namespace

bool sameBytes(const std::string& a, const std::string& b, const CopyProgress& progress) {
  uint64_t sizeA = 0, sizeB = 0;
  const Descriptor fa = openSource(a, sizeA);
  const Descriptor fb = openSource(b, sizeB);
  if (!fa.isOpen() || !fb.isOpen() || sizeA != sizeB) return false;
  uint64_t done = 0;
  std::vector<char> ba(kChunk), bb(kChunk);
  for (;;) {
    if (progress && !progress(CopyStage::Comparing, done, sizeA)) return false;
    DWORD na = 0, nb = 0;
    if (!readFull(win::handleOf(fa), ba.data(), kChunk, na) ||
        !readFull(win::handleOf(fb), bb.data(), kChunk, nb) || na != nb)
      return false;
    if (na == 0) return true;
    if (!std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
    done += na;
  }
}

CopyFailure copyFileWhole(const std::string& from, const std::string& to,
                          const CopyProgress& progress) {
  uint64_t size = 0;
  const Descriptor in = openSource(from, size);
  if (!in.isOpen()) return {errno, true};
  removeStaleCopies(drill::folderOf(to));
  std::string temp;
  Descriptor out = createBeside(to, temp);
  if (!out.isOpen()) return {errno, false};
  const auto fail = [&](bool reading) {
    const int error = errno;
    out.close();
    DeleteFileW(win::wide(temp).c_str());
    return CopyFailure{error, reading};
  };
  const auto goOn = [&](CopyStage stage, uint64_t copied) {
    return !progress || progress(stage, copied, size);
  };
  const auto stopped = [&] {
    errno = 0;
    CopyFailure failure = fail(false);
    failure.cancelled = true;
    return failure;
  };
  std::vector<char> buffer(kChunk);
  uint64_t copied = 0;
  if (!goOn(CopyStage::Copying, 0)) return stopped();
  for (;;) {
    DWORD n = 0;
    if (!readFull(win::handleOf(in), buffer.data(), kChunk, n)) return fail(true);
    if (n == 0) break;
    if (!win::writeAll(win::handleOf(out), std::string_view(buffer.data(), n))) return fail(false);
    copied += n;
    if (!goOn(CopyStage::Copying, copied)) return stopped();
  }
  // On the disk before it takes the old file's place; the move itself is
  // on the disk when it returns. A stop asked for while the disk takes it
  // still leaves the old file.
  if (!goOn(CopyStage::Syncing, copied)) return stopped();
  if (!FlushFileBuffers(win::handleOf(out))) return (win::failed(), fail(false));
  if (!goOn(CopyStage::Syncing, copied)) return stopped();
  out.close();
  if (!MoveFileExW(win::wide(temp).c_str(), win::wide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return (win::failed(), fail(false));
  return {};
}

void removeStaleCopies(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(win::wide(folder + ".brisklet-copy-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const std::string name = win::utf8(found.cFileName);
    const uint64_t owner = detail::copyTempOwner(name);
    const bool stale = owner != 0 ? owner != GetCurrentProcessId() && !running(owner)
                                  : detail::oldCopyTempName(name) &&
                                        ticksOf(now) > ticksOf(found.ftLastWriteTime) + kOldCopyAge;
    // A copy under way holds its file open, shared with no one: the
    // removal fails then.
    if (stale) DeleteFileW(win::wide(folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace settings
