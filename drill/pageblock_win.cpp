// PageBlock on Windows: memory committed by VirtualAlloc. Growing while in
// use copies into a new block, as Windows cannot move pages; pages past what
// a smaller file used are reset, which lets the system take them back.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "drill/pageblock.h"

namespace drill {

namespace {

size_t pageSize() {
  static const size_t page = [] {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize > 0 ? static_cast<size_t>(info.dwPageSize) : size_t{4096};
  }();
  return page;
}

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

char* allocate(size_t bytes) {
  void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) throw std::bad_alloc();
  return static_cast<char*>(p);
}

}  // namespace

PageBlock::~PageBlock() {
  if (data_) VirtualFree(data_, 0, MEM_RELEASE);
}

void PageBlock::reserve(size_t bytes, size_t inUse, size_t most) {
  if (bytes <= capacity_) return;
  const size_t page = pageSize();
  const size_t want = inUse == 0 ? roundUp(bytes, page)
                                 : roundUp(std::max(bytes, std::min(2 * capacity_, most)), page);
  char* fresh = allocate(want);
  if (inUse > 0) std::memcpy(fresh, data_, std::min(inUse, capacity_));
  if (data_) VirtualFree(data_, 0, MEM_RELEASE);
  data_ = fresh;
  capacity_ = want;
  touched_ = inUse > 0 ? std::min(roundUp(inUse, page), want) : 0;
}

void PageBlock::releasePast(size_t used) {
  if (!data_) return;
  const size_t inUse = std::min(roundUp(used, pageSize()), capacity_);
  touched_ = std::max(touched_, inUse);
  if (touched_ - inUse > used / 4) {
    VirtualAlloc(data_ + inUse, touched_ - inUse, MEM_RESET, PAGE_READWRITE);
    touched_ = inUse;
  }
}

}  // namespace drill
