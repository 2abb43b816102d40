// PageBlock on POSIX: anonymous memory that grows by moving its pages and
// gives back what a smaller file left unused.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "drill/pageblock.h"

namespace drill {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t pageSize() {
  static const size_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : size_t{4096};
  }();
  return page;
}

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Anonymous memory of `bytes` (a whole number of pages). A block of two
// huge pages or more starts on a huge page's boundary and asks for huge
// pages, which fault in 512 times fewer steps; its end stays where asked,
// so the last part, under a huge page, takes small pages and nothing more.
char* mapBlock(size_t bytes) {
  constexpr int kProt = PROT_READ | PROT_WRITE;
  constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  if (bytes < 2 * kHugePage) {
    void* p = ::mmap(nullptr, bytes, kProt, kFlags, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(p);
  }
  void* raw = ::mmap(nullptr, bytes + kHugePage, kProt, kFlags, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (at + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  const size_t head = start - at;
  if (head > 0) ::munmap(raw, head);
  if (kHugePage - head > 0) ::munmap(reinterpret_cast<char*>(start) + bytes, kHugePage - head);
  char* block = reinterpret_cast<char*>(start);
  ::madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without huge pages it works all the same
  return block;
}

}  // namespace

PageBlock::~PageBlock() {
  if (data_) ::munmap(data_, capacity_);
}

void PageBlock::reserve(size_t bytes, size_t inUse, size_t most) {
  if (bytes <= capacity_) return;
  const size_t page = pageSize();
  if (inUse == 0) {
    // Nothing to keep: what is asked, fresh; up to a whole huge page when
    // that wastes at most half of one, so that the last part of a big file
    // takes one fault, not hundreds.
    size_t want = roundUp(bytes, page);
    if (want >= 2 * kHugePage && roundUp(want, kHugePage) - want <= kHugePage / 2)
      want = roundUp(want, kHugePage);
    char* fresh = mapBlock(want);
    if (data_) ::munmap(data_, capacity_);
    data_ = fresh;
    capacity_ = want;
    touched_ = 0;
    return;
  }
  // Growing while in use: twice the size, the pages moved, not copied.
  const size_t want = roundUp(std::max(bytes, std::min(2 * capacity_, most)), page);
  void* moved = ::mremap(data_, capacity_, want, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(moved);
  capacity_ = want;
  if (want >= 2 * kHugePage) ::madvise(data_, want, MADV_HUGEPAGE);
}

void PageBlock::releasePast(size_t used) {
  if (!data_) return;
  const size_t page = pageSize();
  const size_t inUse = std::min(roundUp(used, page), capacity_);
  // A huge page is resident whole once any byte of it is written.
  size_t reach = inUse;
  if (capacity_ >= 2 * kHugePage && used > 0) {
    const auto at = reinterpret_cast<uintptr_t>(data_);
    reach = std::min(capacity_, static_cast<size_t>(roundUp(at + used, kHugePage) - at));
  }
  touched_ = std::max(touched_, reach);
  if (touched_ - inUse > used / 4) {
    ::madvise(data_ + inUse, touched_ - inUse, MADV_DONTNEED);
    touched_ = inUse;
  }
}

}  // namespace drill
