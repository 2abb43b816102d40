// Copying a lines file chosen elsewhere into the lines folder, whole or not
// at all. Plain C++.
#pragma once

#include <string>

namespace settings {

// True when both paths name one file (after symbolic links).
bool sameFile(const std::string& a, const std::string& b);

// True when both are regular files holding the same bytes.
bool sameBytes(const std::string& a, const std::string& b);

// Why a copy failed: the errno value, and whether reading the source or
// writing the copy failed. A source that is not a regular file fails
// reading with EINVAL.
struct CopyFailure {
  int error = 0;
  bool reading = false;
};

// Copies the regular file `from` to `to`, replacing the file `to` names (the
// file a symbolic link there points at). The bytes go to a new file beside
// it, which is synced and then renamed over it, so that `to` holds either
// what it held before or the whole copy. A new file gets the mode a new file
// gets. error 0 on success.
CopyFailure copyFileWhole(const std::string& from, const std::string& to);

}  // namespace settings
