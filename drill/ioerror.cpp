// The input/output errors' texts, and the code for each of the system's
// errors.
#include "drill/ioerror.h"

#include "drill/file.h"
#include "drill/syserror.h"

namespace drill {

IoError::IoError(int code) : std::runtime_error(ioErrorText(code)), code_(code) {}

std::string ioErrorText(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

// The Windows code for the system's error, as the user of the Windows
// program would have seen it (the errors by their POSIX names):
//   ENOENT                        2  file not found (loadLines tells 3 when the folder is missing)
//   ENOTDIR ENAMETOOLONG ELOOP    3  path not found
//   EMFILE ENFILE                 4  too many open files
//   EACCES EPERM EISDIR           5  access denied
//   ENXIO ENODEV                  5  a device or socket, which is no file to read
//   ENOMEM                        8  not enough memory
//   EIO                          30  read fault
//   EBUSY ETXTBSY                32  sharing violation
//   EINVAL                       87  invalid parameter
//   ENOSPC EDQUOT               112  disk full
//   anything else                31  device not functioning
int ioCodeFromErrno(int err) {
  switch (systemErrorOf(err)) {
    case SystemError::Missing:
      return 2;
    case SystemError::NotAFolder:
    case SystemError::BadPath:
      return 3;
    case SystemError::TooManyOpen:
      return 4;
    case SystemError::Denied:
    case SystemError::IsFolder:
    case SystemError::NotAFile:
      return 5;
    case SystemError::NoMemory:
      return 8;
    case SystemError::Io:
      return 30;
    case SystemError::Busy:
      return 32;
    case SystemError::Invalid:
      return 87;
    case SystemError::DiskFull:
      return 112;
    case SystemError::ReadOnly:
    case SystemError::LockHeld:
    case SystemError::BadCharacter:
    case SystemError::Other:
      break;
  }
  return 31;
}

// ENOENT says nothing of which part is missing: the user of the Windows
// program saw 2 for a missing file in an existing folder, 3 for a missing
// folder.
int missingCode(const std::string& name) {
  const std::string folder = folderOf(name);
  return isFolder(folder.empty() ? "." : folder) ? 2 : 3;
}

}  // namespace drill
