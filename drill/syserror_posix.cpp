// The kinds of the POSIX errno values, and the Windows code a user of the
// Windows program saw for each.
#include <cerrno>
#include <cstring>

#include "drill/ioerror.h"
#include "drill/syserror.h"

namespace drill {

SystemError systemErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return SystemError::Missing;
    case ENOTDIR:
      return SystemError::NotAFolder;
    case ENAMETOOLONG:
      return SystemError::NameTooLong;
    case ELOOP:
      return SystemError::BadPath;
    case EMFILE:
    case ENFILE:
      return SystemError::TooManyOpen;
    case EACCES:
    case EPERM:
      return SystemError::Denied;
    case EISDIR:
      return SystemError::IsFolder;
    case ENXIO:
    case ENODEV:
      return SystemError::NotAFile;
    case ENOMEM:
      return SystemError::NoMemory;
    case EIO:
      return SystemError::Io;
    case EBUSY:
    case ETXTBSY:
      return SystemError::Busy;
    case EINVAL:
      return SystemError::Invalid;
    case ENOSPC:
      return SystemError::DiskFull;
    case EDQUOT:
      return SystemError::Quota;
    case EFBIG:
      return SystemError::TooBig;
    case EROFS:
      return SystemError::ReadOnly;
    case EWOULDBLOCK:
      return SystemError::LockHeld;
    case EILSEQ:
      return SystemError::BadCharacter;
    default:
      return SystemError::Other;
  }
}

int systemErrorNumber(SystemError kind) {
  switch (kind) {
    case SystemError::Denied:
      return EACCES;
    case SystemError::NoMemory:
      return ENOMEM;
    case SystemError::BadCharacter:
      return EILSEQ;
    default:
      return EIO;
  }
}

std::string systemErrorText(int error) { return std::strerror(error); }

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
    case SystemError::NameTooLong:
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
    case SystemError::Quota:
      return 112;
    case SystemError::TooBig:
    case SystemError::ReadOnly:
    case SystemError::LockHeld:
    case SystemError::BadCharacter:
    case SystemError::Other:
      break;
  }
  return 31;
}

}  // namespace drill
