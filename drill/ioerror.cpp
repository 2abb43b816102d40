#include "drill/ioerror.h"

#include <sys/stat.h>

#include <cerrno>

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
// program would have seen it:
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
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:
    case ENODEV:
      return 5;
    case ENOMEM:
      return 8;
    case EIO:
      return 30;
    case EBUSY:
    case ETXTBSY:
      return 32;
    case EINVAL:
      return 87;
    case ENOSPC:
    case EDQUOT:
      return 112;
    default:
      return 31;
  }
}

// ENOENT says nothing of which part is missing: the user of the Windows
// program saw 2 for a missing file in an existing folder, 3 for a missing
// folder.
int missingCode(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  struct stat st;
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
}

}  // namespace drill
