// The system's error numbers in the program's terms: the few kinds of
// failure it tells apart, whatever number the system gives each.
// syserror_<platform>.cpp sorts the numbers. The core carries the number of
// a call that failed in errno: POSIX's own there, on Windows the code
// GetLastError gave, which the Windows rooms put there.
#pragma once

#include <string>

namespace drill {

enum class SystemError {
  Missing,      // no file or folder of that name
  NotAFolder,   // a file where the path needs a folder
  NameTooLong,  // a name longer than the system takes
  BadPath,      // links that do not end, or a name the system cannot take
  TooManyOpen,  // the process's or the system's open files
  Denied,       // no permission
  IsFolder,     // a folder where a file was wanted
  NotAFile,     // a device or a socket, which is no file to read
  NoMemory,
  Io,            // the disk failed to read or write
  Busy,          // in use, as a running program's file is
  Invalid,       // an argument the call does not take
  DiskFull,      // no room
  Quota,         // the user's quota reached
  TooBig,        // more than the system takes in one file
  ReadOnly,      // a file system mounted read-only
  LockHeld,      // another process holds the lock, or the call would wait
  BadCharacter,  // a byte sequence that cannot be written (a line end in a name)
  Other,
};

// The kind of the system's error number `error`.
SystemError systemErrorOf(int error);

// The system's number for a failure of `kind`, for a step that failed
// without one of its own (Io, Denied, NoMemory, BadCharacter).
int systemErrorNumber(SystemError kind);

// The system's own words for `error`, in UTF-8.
std::string systemErrorText(int error);

}  // namespace drill
