// The shuffle's draws: the generator, and the bound each draw is below.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace drill {

// xoshiro256**, seeded through splitmix64: fast, and the same order for the
// same seed everywhere, whatever the standard library.
class ShuffleRandom {
 public:
  explicit ShuffleRandom(uint64_t seed) {
    for (uint64_t& word : s_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word = z ^ (z >> 31);
    }
  }
  uint64_t operator()() {
    const uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 45);
    return result;
  }
  // Uniform in 0 .. bound - 1 (bound > 0), without bias (Lemire's method).
  uint64_t below(uint64_t bound) {
    __extension__ typedef unsigned __int128 Wide;
    Wide m = Wide{(*this)()} * bound;
    if (static_cast<uint64_t>(m) < bound) {
      const uint64_t threshold = (0 - bound) % bound;
      while (static_cast<uint64_t>(m) < threshold) m = Wide{(*this)()} * bound;
    }
    return static_cast<uint64_t>(m >> 64);
  }

 private:
  uint64_t s_[4];
};

// The bound of every draw of a shuffle of `n` entries: N - 1, so that a
// draw is at most N - 2. The last entry is never drawn before the last
// step, which then moves it away from the end.
inline uint64_t drawBound(size_t n) { return n <= 1 ? 1 : n - 1; }

// How far ahead the shuffle draws and prefetches: enough misses in flight
// to hide the memory's latency. A power of two: the draws made ahead are a
// ring indexed by a mask. Measured with a copy of the loop, 32 to 1024
// ahead, on three idle cores and on two cores shared with two busy loops:
// at 10^7 entries 256 took 0.58 of the time the loop took 64 ahead (128:
// 0.63, 512: 0.60), at 1.37 x 10^8 0.77 to 0.79 (128: 0.76 to 0.77, 512:
// 0.88); at 10^6 the distance makes no difference.
inline constexpr size_t kShuffleAhead = 256;

}  // namespace drill
