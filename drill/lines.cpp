// LineList's methods that are not inline: the copy, Add, and writing every
// entry joined.
#include "drill/lines.h"

#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drill {

LineList::LineList(const LineList& other)
    : size_(other.size_), count_(other.count_), chars_(other.chars_) {
  if (size_ > 0) {
    text_.reserve(size_, 0);
    std::memcpy(text_.data(), other.text_.data(), size_);
    text_.releasePast(size_);
  }
  if (count_ > 0) {
    starts_.reserve(count_ * sizeof(uint32_t), 0);
    std::memcpy(starts_.data(), other.starts_.data(), count_ * sizeof(uint32_t));
    starts_.releasePast(count_ * sizeof(uint32_t));
  }
}

void LineList::Add(std::string_view entry) {
  const size_t size = size_ + entry.size() + 1;
  if (size > kMaxText) throw std::bad_alloc();
  text_.reserve(size, size_);
  starts_.reserve((count_ + 1) * sizeof(uint32_t), count_ * sizeof(uint32_t));
  char* to = text_.data() + size_;
  if (!entry.empty()) std::memcpy(to, entry.data(), entry.size());
  to[entry.size()] = kLf;
  starts()[count_++] = static_cast<uint32_t>(size_);
  size_ = size;
  chars_ += entry.size();
  text_.releasePast(size_);
  starts_.releasePast(count_ * sizeof(uint32_t));
}

char* LineList::writeJoined(char* to, std::string_view separator, size_t first, size_t last) const {
  last = std::min(last, count_);
  // Far enough ahead that an entry is in the cache when its turn comes,
  // near enough that it is still there.
  constexpr size_t kAhead = 16;
  const char* text = text_.data();
  const uint32_t* entryStarts = starts();
#if defined(__SSE2__)
  // Sixteen bytes at a time, copied whole and the LF looked for among them:
  // loads stay inside the block, stores inside the slack.
  static_assert(kJoinSlack >= 16);
  const char* lastLoad = text_.capacity() >= 16 ? text + text_.capacity() - 16 : text;
  const __m128i lf = _mm_set1_epi8(kLf);
  char gapBytes[16] = {};
  std::memcpy(gapBytes, separator.data(), std::min(separator.size(), sizeof gapBytes));
  const __m128i gap = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gapBytes));
#endif
  for (size_t i = first; i < last; ++i) {
    // Past `last` too: the next part goes on from there.
    if (i + kAhead < count_) __builtin_prefetch(text + entryStarts[i + kAhead]);
    if (i > 0) {
#if defined(__SSE2__)
      if (separator.size() <= 16)  // a store, not a call
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), gap);
      else
#endif
        std::memcpy(to, separator.data(), separator.size());
      to += separator.size();
    }
    const char* from = text + entryStarts[i];
    bool copied = false;
#if defined(__SSE2__)
    for (; from < lastLoad; from += 16, to += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
      if (const int at = _mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)); at != 0) {
        to += std::countr_zero(static_cast<unsigned>(at));
        copied = true;
        break;
      }
    }
#endif
    if (!copied) {  // the last bytes of the block
      const auto* end = static_cast<const char*>(
          std::memchr(from, kLf, static_cast<size_t>(text + size_ - from)));
      std::memcpy(to, from, static_cast<size_t>(end - from));
      to += end - from;
    }
  }
  return to;
}

}  // namespace drill
