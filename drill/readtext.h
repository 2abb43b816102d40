// Reading a lines file into the list's own text, and keeping the complete
// lines of a read that failed part-way.
#pragma once

#include <sys/stat.h>

#include <cstddef>

namespace drill {

class LineBuilder;

// What the reader brought in: the text's bytes from where it began to
// `end`, and the errno of the read that failed, or 0.
struct ReadResult {
  size_t end;
  int error;
};

// Reads `fd` from its position to its end into the list's text, after the
// bytes in use; `st` is what the file was when it was opened.
ReadResult readText(int fd, const struct stat& st, LineBuilder& text);

// Turns what the reader brought in into entries. When a read failed, the
// complete lines read before it are kept and the error is thrown.
void parseReadText(LineBuilder& text, size_t begin, ReadResult read);

}  // namespace drill
