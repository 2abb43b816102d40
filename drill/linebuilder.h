// Inside the lines file's load, for the reader, the parser and the load
// itself: the list's buffers filled in place, and the bounds of its text.
// Not for the list's users, who have lines.h and linesfile.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "drill/lines.h"
#include "drill/loadcontrol.h"
#include "drill/shuffle.h"

namespace drill {

// Fills a line list in place: the reader brings a file's bytes into the
// list's own text, and the parser turns them into entries where they lie.
class LineBuilder {
 public:
  explicit LineBuilder(LineList& lines, LoadControl* control = nullptr)
      : lines_(lines), control_(control) {}

  // `part` of `step` is done; throws LoadCancelled when the load was asked
  // to stop.
  void reach(LoadControl::Step step, double part) const {
    if (control_) control_->reach(step, part);
  }
  // Where the first `count` entries start, in the list's order.
  std::vector<uint32_t> order(size_t count) const {
    return {lines_.starts(), lines_.starts() + count};
  }
  // The list as it was before a load that did not end: its entries in
  // `order`, the text after them given back.
  void restore(size_t size, const std::vector<uint32_t>& order, uint64_t chars) {
    lines_.size_ = size;
    lines_.count_ = order.size();
    lines_.chars_ = chars;
    std::copy(order.begin(), order.end(), lines_.starts());
    releaseUnused();
  }
  size_t Count() const { return lines_.count_; }
  uint64_t chars() const { return lines_.chars_; }

  // The text's bytes in use: where the next file's bytes go.
  size_t textSize() const { return lines_.size_; }
  char* text() const { return lines_.text_.data(); }
  size_t textCapacity() const { return lines_.text_.capacity(); }
  // Room for `bytes` more after the text in use and for the LF the last
  // entry may need; `written` bytes of that room, written already, survive.
  void textRoom(size_t bytes, size_t written);

  // Appends the entries of the bytes at [begin, end) of the text, the
  // list's last bytes; converts them first when they are UTF-8. The bytes
  // are changed in place.
  void parse(size_t begin, size_t end);

  // The fixed shuffle of the whole list.
  void shuffle(uint64_t seed) { shuffleStarts(lines_.starts(), lines_.count_, seed, control_); }

  // Gives back what a smaller file left unused.
  void releaseUnused() {
    lines_.text_.releasePast(lines_.size_);
    lines_.starts_.releasePast(lines_.count_ * sizeof(uint32_t));
  }

 private:
  void reserveStarts(size_t entries) {
    const size_t n = lines_.count_;
    lines_.starts_.reserve((n + entries) * sizeof(uint32_t), n * sizeof(uint32_t));
  }
  size_t startsCapacity() const { return lines_.starts_.capacity() / sizeof(uint32_t); }

  LineList& lines_;
  LoadControl* control_;
};

}  // namespace drill
