// Lines: the line list of one run, in the order the run presents them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "drill/pageblock.h"

namespace drill {

// The byte that ends each entry in the list's text.
inline constexpr char kLf = '\n';

// Offsets are 32-bit, so the text of one list stays below 4 GiB; a bigger
// file would not fit in the memory of the 32-bit program the files come
// from either, and fails as it did there, for want of memory.
inline constexpr uint64_t kMaxText = uint64_t{1} << 32;

// The entries live in one byte buffer, each followed by an LF (an entry
// never holds one), and the list keeps only where each entry starts, 4 bytes
// an entry: Exchange moves two offsets, never text, and the buffer is kept
// from one load to the next. An entry's length is found by looking for its
// LF, which costs its own length, as reading it does.
class LineList {
 public:
  LineList() = default;
  LineList(const LineList& other);
  LineList& operator=(const LineList& other) {
    if (this != &other) LineList(other).swap(*this);
    return *this;
  }
  LineList(LineList&& other) noexcept { swap(other); }
  LineList& operator=(LineList&& other) noexcept {
    LineList(std::move(other)).swap(*this);
    return *this;
  }

  // Empties the list; the memory stays for the next load.
  void Clear() {
    size_ = 0;
    count_ = 0;
    chars_ = 0;
  }
  // Appends an entry; it must not hold an LF.
  void Add(std::string_view entry);
  size_t Count() const { return count_; }
  std::string_view operator[](size_t i) const {
    const char* entry = text_.data() + starts()[i];
    const void* end = std::memchr(entry, '\n', static_cast<size_t>(text_.data() + size_ - entry));
    return {entry, static_cast<size_t>(static_cast<const char*>(end) - entry)};
  }
  // Entry `i` up to its first `stop` byte, or whole when it holds none. The
  // entry is searched a part at a time, so that an entry that stops early
  // costs nothing however long it is.
  std::string_view upTo(size_t i, char stop) const {
    constexpr size_t kPart = 4096;
    const char* entry = text_.data() + starts()[i];
    const char* end = text_.data() + size_;
    for (const char* p = entry; p < end; p += kPart) {
      const auto n = std::min(kPart, static_cast<size_t>(end - p));
      const auto* at = static_cast<const char*>(std::memchr(p, stop, n));
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', n));
      if (at || lf) {
        if (!at || (lf && lf < at)) at = lf;
        return {entry, static_cast<size_t>(at - entry)};
      }
    }
    return {entry, static_cast<size_t>(end - entry)};
  }
  // The first `length` bytes of entry `i` (of the text, at most), found
  // without looking for its end: a part known to lie in the entry.
  std::string_view head(size_t i, size_t length) const {
    const size_t start = starts()[i];
    return {text_.data() + start, std::min(length, size_ - start)};
  }
  void Exchange(size_t i, size_t j) { std::swap(starts()[i], starts()[j]); }

  // Bytes past the end of its text that writeJoined may write over.
  static constexpr size_t kJoinSlack = 16;
  // Writes every entry in the list's order, `separator` between two, at
  // `to`, which has room for chars() + separator.size() * (Count() - 1)
  // bytes and kJoinSlack more; returns the end of the text written. One
  // pass that copies each entry while it finds its end, fetching entries
  // ahead: the entries of a shuffled list lie all over the buffer. Given
  // `first` and `last`, only the entries from `first` up to `last` (each
  // after the separator but entry 0), for a text written a part at a time.
  char* writeJoined(char* to, std::string_view separator, size_t first = 0,
                    size_t last = SIZE_MAX) const;

  // Characters in all entries together: the statistics' count of the
  // file's characters (its text form, every entry followed by CR LF, less
  // the line ends).
  uint64_t chars() const { return chars_; }

  // Bytes that may be resident: the text and the offsets as far as they
  // have been used.
  size_t memoryUsed() const { return sizeof(*this) + text_.held() + starts_.held(); }

  void swap(LineList& other) noexcept {
    text_.swap(other.text_);
    starts_.swap(other.starts_);
    std::swap(size_, other.size_);
    std::swap(count_, other.count_);
    std::swap(chars_, other.chars_);
  }

 private:
  friend class LineBuilder;  // the lines file's loader fills the buffers in place

  uint32_t* starts() const { return reinterpret_cast<uint32_t*>(starts_.data()); }

  PageBlock text_;    // the entries' bytes, each entry followed by LF
  PageBlock starts_;  // uint32_t offsets into text_, in the list's order
  size_t size_ = 0;   // bytes of text_ in use
  size_t count_ = 0;
  uint64_t chars_ = 0;
};

}  // namespace drill
