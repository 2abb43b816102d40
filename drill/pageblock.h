// PageBlock: the memory under the line list's buffers, taken from the
// system in whole pages (pageblock_posix.cpp maps it).
#pragma once

#include <cstddef>
#include <cstdint>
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

  // Room for at least `bytes`; the first `inUse` bytes survive a move. A
  // block in use grows to twice its size, but to no more than `most` (when
  // that is at least `bytes`). Throws std::bad_alloc.
  void reserve(size_t bytes, size_t inUse, size_t most = SIZE_MAX);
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

}  // namespace drill
