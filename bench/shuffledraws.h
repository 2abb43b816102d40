// The draws of the fixed shuffle made beforehand, for the benchmark that
// times the shuffle's exchanges alone: the floor of the shuffle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drill/shufflerandom.h"

namespace bench {

// The draws shuffleStarts makes for `n` entries with `seed`, in their
// order, into `draws` (n of them).
inline void shuffleDraws(uint32_t* draws, size_t n, uint64_t seed) {
  drill::ShuffleRandom random(seed);
  const uint64_t bound = drill::drawBound(n);
  for (size_t i = 0; i < n; ++i) draws[i] = static_cast<uint32_t>(random.below(bound));
}

}  // namespace bench
