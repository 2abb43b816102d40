// The lines file: reading it into the line list, and shuffling the list.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "drill/lines.h"

namespace drill {

// Longest full name (folder and file name) that Load opens, counted as the
// program holds names: one byte a character, in Windows-1251.
inline constexpr size_t kMaxFullName = 259;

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
std::string IoErrorText(int code);

// Maps a POSIX errno value to the Windows code the user would have seen.
int IoCodeFromErrno(int err);

// Appends the entries held in the bytes of a lines file to `lines`. A file
// that is valid UTF-8 with a byte above 0x7F is converted to Windows-1251
// first; every other file is taken byte for byte.
void ParseLines(std::string_view bytes, LineList& lines);

// Reads the open file `fd` from its position to its end and appends its
// entries to `lines`, without shuffling. When a read fails part-way, the
// complete lines read so far are appended before the IoError is thrown.
// `fd` stays open; it must not be non-blocking unless it is a regular file.
void ReadLines(int fd, LineList& lines);

// The fixed shuffle: for i = 0 .. N-1, draw j uniformly from 0 .. N-2 and
// exchange entries i and j.
void ShuffleLines(LineList& lines, uint64_t seed);

// A seed taken from the clock, new at every call.
uint64_t ClockSeed();

// Load: reads `folder` (the file system's UTF-8) + `wordsFile` (the name in
// Windows-1251, converted to UTF-8 here) into `lines`, then shuffles the
// list with `seed`. The file's bytes are read once, into the list's own
// memory, which the list keeps for the next load. Throws IoError; entries
// read before a failing read stay in `lines`. Only a regular file is read:
// a folder, a FIFO or a device fails at once with 5. A file of 4 GiB or
// more throws std::bad_alloc, as for want of memory.
void LoadLines(LineList& lines, const std::string& folder, std::string_view wordsFile,
               uint64_t seed);

// The folder of the running executable, with its trailing '/'.
const std::string& ProgramFolder();

}  // namespace drill
