// The kinds of the Windows error codes. The code a user of the Windows
// program saw for a failed file operation is the system's own code.
#include <windows.h>

#include "drill/file_win.h"
#include "drill/ioerror.h"
#include "drill/syserror.h"

namespace drill {

SystemError systemErrorOf(int error) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
      return SystemError::Missing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return SystemError::NotAFolder;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return SystemError::NameTooLong;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_CANT_RESOLVE_FILENAME:
      return SystemError::BadPath;
    case ERROR_TOO_MANY_OPEN_FILES:
      return SystemError::TooManyOpen;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return SystemError::Denied;
    case win::kErrorDirectoryNotSupported:
      return SystemError::IsFolder;
    case ERROR_BAD_DEVICE:
    case ERROR_BAD_FILE_TYPE:
      return SystemError::NotAFile;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return SystemError::NoMemory;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
      return SystemError::Io;
    case ERROR_SHARING_VIOLATION:
      return SystemError::Busy;
    case ERROR_INVALID_PARAMETER:
      return SystemError::Invalid;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemError::DiskFull;
    case win::kErrorDiskQuotaExceeded:
      return SystemError::Quota;
    case ERROR_FILE_TOO_LARGE:
      return SystemError::TooBig;
    case ERROR_WRITE_PROTECT:
      return SystemError::ReadOnly;
    case ERROR_LOCK_VIOLATION:
    case ERROR_LOCK_FAILED:
      return SystemError::LockHeld;
    case ERROR_NO_UNICODE_TRANSLATION:
      return SystemError::BadCharacter;
    default:
      return SystemError::Other;
  }
}

int systemErrorNumber(SystemError kind) {
  switch (kind) {
    case SystemError::Denied:
      return ERROR_ACCESS_DENIED;
    case SystemError::NoMemory:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SystemError::BadCharacter:
      return ERROR_NO_UNICODE_TRANSLATION;
    default:
      return ERROR_WRITE_FAULT;
  }
}

std::string systemErrorText(int error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n > 0 ? std::wstring(text, n) : std::wstring();
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L'.' || words.back() == L' '))
    words.pop_back();
  return win::utf8(words);
}

// The system's code is the one the Windows program showed: 2 for a missing
// file, 3 for a missing folder, 5 for access refused, 32 for a file that
// another program holds, and so on; the texts are ioErrorText's.
int ioCodeFromErrno(int err) { return err; }

}  // namespace drill
