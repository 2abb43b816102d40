// The lines file's reader on a descriptor the test opened (a pipe, a
// socket, a file of /proc): its entries appended to a list, unshuffled.
#pragma once

#include <cerrno>
#include <optional>

#include "drill/descriptor.h"
#include "drill/file.h"
#include "drill/ioerror.h"
#include "drill/linebuilder.h"
#include "drill/lines.h"
#include "drill/readtext.h"

namespace testing_support {

// Reads the open file `fd` from its position to its end (a regular file: to
// the size it has now) and appends its entries to `lines`; std::bad_alloc
// when the text would reach 4 GiB. When a read fails part-way, the complete
// lines read so far are appended before the IoError is thrown. `fd` stays
// open; it must not be non-blocking unless it is a regular file.
inline void readLines(int fd, drill::LineList& lines) {
  // The test's own: read through, never closed here.
  struct Borrowed {
    drill::Descriptor file;
    ~Borrowed() { file.release(); }
  } borrowed{drill::Descriptor(fd)};
  drill::LineBuilder text(lines);
  const size_t begin = text.textSize();
  const std::optional<drill::FileStatus> status = drill::statusOf(borrowed.file);
  if (!status) throw drill::IoError(drill::ioCodeFromErrno(errno));
  drill::parseReadText(text, begin, drill::readText(borrowed.file, *status, text));
  text.releaseUnused();
}

}  // namespace testing_support
