// The copy of a lines file on Windows: the bytes into a new file beside the
// target, flushed to the disk, then moved over it in one step.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <random>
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

// A new file beside `target`, and its name.
Descriptor createBeside(const std::string& target, std::string& name) {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    name = drill::folderOf(target) + ".brisklet-copy-" + suffix;
    Descriptor file = win::open(name, GENERIC_WRITE, 0, CREATE_NEW);
    if (file.isOpen() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return Descriptor();
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  const std::optional<drill::FileStatus> sa = drill::statusOf(a);
  const std::optional<drill::FileStatus> sb = drill::statusOf(b);
  return sa && sb && sa->id == sb->id;
}

bool sameBytes(const std::string& a, const std::string& b) {
  uint64_t sizeA = 0, sizeB = 0;
  const Descriptor fa = openSource(a, sizeA);
  const Descriptor fb = openSource(b, sizeB);
  if (!fa.isOpen() || !fb.isOpen() || sizeA != sizeB) return false;
  std::vector<char> ba(kChunk), bb(kChunk);
  for (;;) {
    DWORD na = 0, nb = 0;
    if (!readFull(win::handleOf(fa), ba.data(), kChunk, na) ||
        !readFull(win::handleOf(fb), bb.data(), kChunk, nb) || na != nb)
      return false;
    if (na == 0) return true;
    if (!std::equal(ba.begin(), ba.begin() + na, bb.begin())) return false;
  }
}

CopyFailure copyFileWhole(const std::string& from, const std::string& to) {
  uint64_t size = 0;
  const Descriptor in = openSource(from, size);
  if (!in.isOpen()) return {errno, true};
  std::string temp;
  Descriptor out = createBeside(to, temp);
  if (!out.isOpen()) return {errno, false};
  const auto fail = [&](bool reading) {
    const int error = errno;
    out.close();
    DeleteFileW(win::wide(temp).c_str());
    return CopyFailure{error, reading};
  };
  std::vector<char> buffer(kChunk);
  for (;;) {
    DWORD n = 0;
    if (!readFull(win::handleOf(in), buffer.data(), kChunk, n)) return fail(true);
    if (n == 0) break;
    if (!win::writeAll(win::handleOf(out), std::string_view(buffer.data(), n))) return fail(false);
  }
  // On the disk before it takes the old file's place; the move itself is
  // on the disk when it returns.
  if (!FlushFileBuffers(win::handleOf(out))) return (win::failed(), fail(false));
  out.close();
  if (!MoveFileExW(win::wide(temp).c_str(), win::wide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return (win::failed(), fail(false));
  return {};
}

}  // namespace settings
