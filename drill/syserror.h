// The system's error numbers in the program's terms: the few kinds of
// failure it tells apart, whatever number the system gives each.
// syserror_posix.cpp sorts the numbers.
#pragma once

namespace drill {

enum class SystemError {
  Missing,      // no file or folder of that name
  NotAFolder,   // a file where the path needs a folder
  BadPath,      // a name too long, or links that do not end
  TooManyOpen,  // the process's or the system's open files
  Denied,       // no permission
  IsFolder,     // a folder where a file was wanted
  NotAFile,     // a device or a socket, which is no file to read
  NoMemory,
  Io,            // the disk failed to read or write
  Busy,          // in use, as a running program's file is
  Invalid,       // an argument the call does not take
  DiskFull,      // no room, or the user's quota reached
  ReadOnly,      // a file system mounted read-only
  LockHeld,      // another process holds the lock, or the call would wait
  BadCharacter,  // a byte sequence that cannot be written (a line end in a name)
  Other,
};

// The kind of the system's error number `error` (an errno value).
SystemError systemErrorOf(int error);

}  // namespace drill
