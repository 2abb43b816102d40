// The input/output errors of the lines file, as a user of the Windows
// program saw them: its error codes, their texts, and the code for each of
// the system's errors.
#pragma once

#include <stdexcept>
#include <string>

namespace drill {

// An input/output failure, carrying the code a user of the Windows program
// saw (2 file missing, 3 folder missing, 4 too many open files, 5 access
// refused, ...); what() is the text the error box shows before its full stop.
class IoError : public std::runtime_error {
 public:
  explicit IoError(int code);
  IoError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The text for an input/output error code: "File not found", ..., "I/O error 30".
std::string ioErrorText(int code);

// The Windows code the user would have seen for the system's error number
// `err`: on Windows that code itself, on POSIX the code for its errno.
int ioCodeFromErrno(int err);

// The code for ENOENT on opening `name`: 2 when its folder exists, else 3.
int missingCode(const std::string& name);

}  // namespace drill
