// Turning what the reader brought in into entries, keeping the complete
// lines of a read that failed part-way.
#include "drill/readtext.h"

#include <string_view>

#include "drill/ioerror.h"
#include "drill/linebuilder.h"

namespace drill {

void parseReadText(LineBuilder& text, size_t begin, ReadResult read) {
  if (read.error == 0) {
    text.parse(begin, read.end);
    return;
  }
  const size_t lastEnd = std::string_view(text.text() + begin, read.end - begin).rfind(kLf);
  const size_t complete = lastEnd == std::string_view::npos ? begin : begin + lastEnd + 1;
  text.parse(begin, complete);
  text.releaseUnused();
  throw IoError(ioCodeFromErrno(read.error));
}

}  // namespace drill
