// The input/output errors' texts. The code for each of the system's errors
// is the system's room's (syserror_<platform>.cpp).
#include "drill/ioerror.h"

#include "drill/file.h"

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

// ENOENT says nothing of which part is missing: the user of the Windows
// program saw 2 for a missing file in an existing folder, 3 for a missing
// folder.
int missingCode(const std::string& name) {
  const std::string folder = folderOf(name);
  return isFolder(folder.empty() ? "." : folder) ? 2 : 3;
}

}  // namespace drill
