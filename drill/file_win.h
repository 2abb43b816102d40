// The file room's Windows side, for the other rooms' Windows files: names
// handed to the wide API, handles in a Descriptor, reads and writes of whole
// buffers, and the system's error code carried in errno.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "drill/descriptor.h"
#include "drill/file.h"

namespace drill::win {

// Codes newer than the compiler's headers.
constexpr DWORD kErrorDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr DWORD kErrorDiskQuotaExceeded = 1295;     // ERROR_DISK_QUOTA_EXCEEDED

// The core's names are UTF-8 with '/' or '\' between folders (diskPath
// makes them from the settings' Windows-1251); the wide API takes them
// whatever the system's code page. Bytes that are no UTF-8 come out as
// U+FFFD, which names no file.
std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view text);

// A kernel handle fits in 32 bits on 64-bit Windows too (HandleToLong), so
// a Descriptor holds one; INVALID_HANDLE_VALUE is its kNone.
inline HANDLE handleOf(const Descriptor& file) { return LongToHandle(file.get()); }
inline Descriptor held(HANDLE handle) { return Descriptor(HandleToLong(handle)); }

// GetLastError's code as the core's system error number (errno), which
// syserror_win.cpp sorts. Returns false, for the caller to return.
bool failed();
// Sets the core's system error number to `code`.
bool failedWith(DWORD code);

// CreateFileW on the UTF-8 name, held; kNone with the error set on failure.
Descriptor open(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flags = FILE_ATTRIBUTE_NORMAL);

std::optional<FileStatus> statusOf(HANDLE file);
// The number of names the open file has.
DWORD linksOf(HANDLE file);

// All of `bytes`, however few each call takes; false with the error set.
bool writeAll(HANDLE file, std::string_view bytes);
// From the file's position to its end; false with the error set.
bool readAll(HANDLE file, std::string& out);

}  // namespace drill::win
