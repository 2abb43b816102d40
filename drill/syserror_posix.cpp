// The kinds of the POSIX errno values.
#include <cerrno>

#include "drill/syserror.h"

namespace drill {

SystemError systemErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return SystemError::Missing;
    case ENOTDIR:
      return SystemError::NotAFolder;
    case ENAMETOOLONG:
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
    case EDQUOT:
      return SystemError::DiskFull;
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

}  // namespace drill
