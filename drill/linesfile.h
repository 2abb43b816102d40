// The lines file: reading it into the line list, and shuffling the list.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "drill/ioerror.h"
#include "drill/lines.h"
#include "drill/loadcontrol.h"
#include "drill/shuffle.h"

namespace drill {

// Longest full name (folder and file name) that loadLines opens, counted
// as the program holds names: one byte a character, in Windows-1251.
inline constexpr size_t kMaxFullName = 259;

// Appends the entries held in the bytes of a lines file to `lines`. A file
// that is valid UTF-8 with a byte above 0x7F is converted to Windows-1251
// first; every other file is taken byte for byte.
void parseLines(std::string_view bytes, LineList& lines);

// The fixed shuffle: for i = 0 .. N-1, draw j uniformly from 0 .. N-2 and
// exchange entries i and j.
void shuffleLines(LineList& lines, uint64_t seed);

// Reads the file `wordsFile` (the name in Windows-1251) of `folder` (the
// file system's UTF-8), at the path diskPath gives, into `lines`, then
// shuffles the list with `seed`. The file's bytes are read once, into the list's own
// memory, which the list keeps for the next load. Throws IoError; entries
// read before a failing read stay in `lines`. Only a regular file is read:
// a folder, a FIFO or a device fails at once with 5. A file of 4 GiB or
// more throws std::bad_alloc, as for want of memory. Only the bytes the
// file held when it was opened are read: a file that grows meanwhile makes
// the load no longer. With `control`, the load reports its progress there
// and stops with LoadCancelled when asked to.
void loadLines(LineList& lines, const std::string& folder, std::string_view wordsFile,
               uint64_t seed, LoadControl* control = nullptr);

}  // namespace drill
