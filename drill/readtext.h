// Reading a lines file into the list's own text: opening it for the load,
// reading it to the size it has (or, for a file that reports none, as it
// comes), and keeping the complete lines of a read that failed part-way.
// readtext_posix.cpp makes the system's calls.
#pragma once

#include <cstddef>
#include <string>

#include "drill/descriptor.h"
#include "drill/file.h"

namespace drill {

class LineBuilder;

// What the reader brought in: the text's bytes from where it began to
// `end`, and the errno of the read that failed, or 0.
struct ReadResult {
  size_t end;
  int error;
};

// Opens the lines file `name` (the file system's name) for a load: a
// regular file only, without waiting for a FIFO's writer; its reads then
// wait as any file's do. `status` is what the file is. Throws IoError: 5
// for a folder, a FIFO or a device, as Windows refuses a folder.
Descriptor openLinesFile(const std::string& name, FileStatus& status);

// Reads `file` from its position to its end into the list's text, after
// the bytes in use; `status` is what the file was when it was opened.
ReadResult readText(const Descriptor& file, const FileStatus& status, LineBuilder& text);

// Turns what the reader brought in into entries. When a read failed, the
// complete lines read before it are kept and the error is thrown.
void parseReadText(LineBuilder& text, size_t begin, ReadResult read);

}  // namespace drill
