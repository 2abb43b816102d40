// Lines: the line list of one run, in the order the run presents them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace drill {

// Memory taken from the system in whole pages. A big block starts on a
// 2 MiB boundary and asks for huge pages: the faults of fresh pages are most
// of what a load of a big file costs. Pages past what a load used can be
// given back while the block keeps its size.
class PageBlock {
 public:
  PageBlock() = default;
  PageBlock(PageBlock&& other) noexcept { swap(other); }
  PageBlock& operator=(PageBlock&& other) noexcept {
    PageBlock(std::move(other)).swap(*this);
    return *this;
  }
  ~PageBlock();

  char* data() const { return data_; }
  size_t capacity() const { return capacity_; }

  // Room for at least `bytes`; the first `keep` bytes survive a move. A
  // block in use grows to twice its size, but to no more than `most` (when
  // that is at least `bytes`). Throws std::bad_alloc.
  void reserve(size_t bytes, size_t keep, size_t most = SIZE_MAX);
  // Notes that the first `used` bytes are in use, and gives back the pages
  // past them when they are more than a quarter of the use: a much smaller
  // file after a big one does not keep the big one's memory.
  void releasePast(size_t used);
  // Bytes of it that may be resident.
  size_t held() const { return touched_; }

  void swap(PageBlock& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(touched_, other.touched_);
  }

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
  size_t touched_ = 0;
};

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
  void Exchange(size_t i, size_t j) { std::swap(starts()[i], starts()[j]); }

  // Bytes past the end of its text that writeJoined may write over.
  static constexpr size_t kJoinSlack = 16;
  // Writes every entry in the list's order, `separator` between two, at
  // `to`, which has room for chars() + separator.size() * (Count() - 1)
  // bytes and kJoinSlack more; returns the end of the text written. One
  // pass that copies each entry while it finds its end, fetching entries
  // ahead: the entries of a shuffled list lie all over the buffer.
  char* writeJoined(char* to, std::string_view separator) const;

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
