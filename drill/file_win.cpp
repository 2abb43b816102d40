// The file room on Windows: closing a handle, a name's status through the
// wide API, and reading and writing whole buffers.
#include "drill/file_win.h"

#include <cerrno>
#include <climits>

namespace drill {

// Does the file work through Windows handles and reports failures in errno. Each Win32 failure
// goes through failed or failedWith, which store the Windows code there, so errno holds Win32
// numbers rather than the C library's. A path is widened by wide, opened by open and kept in a
// Descriptor; statusOf on a path opens the file just long enough to query its handle.
bool Descriptor::close() {
  const Handle handle = release();
  return handle != kNone && CloseHandle(LongToHandle(handle)) != 0;
}

std::optional<FileStatus> statusOf(const std::string& path) {
  // Folders open only with backup semantics; neither asks for the bytes.
  const Descriptor file = win::open(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!file.isOpen()) return std::nullopt;
  return win::statusOf(win::handleOf(file));
}

std::optional<FileStatus> statusOf(const Descriptor& file) {
  return win::statusOf(win::handleOf(file));
}

namespace win {

std::wstring wide(std::string_view utf8) {
  // The conversion call rejects a length of zero, so empty text returns early.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures and the second fills. With an explicit length no terminator is
  // counted, so the string gets exactly n characters.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

bool failed() { return failedWith(GetLastError()); }

bool failedWith(DWORD code) {
  errno = static_cast<int>(code);
  return false;
}

Descriptor open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flags) {
  const HANDLE file =
      CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) failed();
  return held(file);
}

std::optional<FileStatus> statusOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) {
    failed();
    return std::nullopt;
  }
  FileStatus status;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A console, a pipe or a device is no file to read.
  status.kind = folder                                ? FileKind::Folder
                : GetFileType(file) == FILE_TYPE_DISK ? FileKind::Regular
                                                      : FileKind::Other;
  // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. Widening before the
  // shift keeps the high half.
  status.size = folder ? 0 : (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  status.id = {info.dwVolumeSerialNumber,
               (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return status;
}

DWORD linksOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  // When the query fails the file counts as having one name, and errno is left alone.
  return GetFileInformationByHandle(file, &info) ? info.nNumberOfLinks : 1;
}

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so a larger buffer goes out in pieces of at most 1 GiB; a
    // plain cast would turn 4 GiB into 0.
    const DWORD want = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD put = 0;
    if (!WriteFile(file, bytes.data(), want, &put, nullptr)) return failed();
    // A successful call that took nothing would repeat forever, and it leaves no error code, so
    // one is supplied.
    if (put == 0) return failedWith(ERROR_WRITE_FAULT);
    bytes.remove_prefix(put);
  }
  return true;
}

bool readAll(HANDLE file, std::string& out) {
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return true;
      return failed();
    }
    if (got == 0) return true;
    // Appends to what `out` already holds; after a failure the bytes read so far remain in it.
    out.append(buffer, got);
  }
}

}  // namespace win
}  // namespace drill
