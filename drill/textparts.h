// A long text written a part at a time: a box shows the head of a report of
// a gigabyte while the rest is written between events.
#pragma once

#include <cstddef>

namespace drill {

class TextParts {
 public:
  // Bytes past the text's bound that write may write over.
  static constexpr size_t kSlack = 16;
  virtual ~TextParts() = default;
  // The whole text's size at most, known before any part is written.
  virtual size_t bound() const = 0;
  // Writes the next part at `to`, about `bytes` (more where one entry is
  // longer), and returns the end of what it wrote.
  virtual char* write(char* to, size_t bytes) = 0;
  // Whether the whole text has been written.
  virtual bool done() const = 0;
};

}  // namespace drill
