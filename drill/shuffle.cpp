#include "drill/shuffle.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <utility>

#include "drill/loadcontrol.h"

namespace drill {

namespace {

// xoshiro256**, seeded through splitmix64: fast, and the same order for the
// same seed everywhere, whatever the standard library.
class Random {
 public:
  explicit Random(uint64_t seed) {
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

// How far ahead the shuffle draws and prefetches: enough misses in flight
// to hide the memory's latency (64 measured best on a million lines; 1 is
// 4x slower).
constexpr size_t kAhead = 64;

void reach(LoadControl* control, LoadControl::Step step, double part) {
  if (control) control->reach(step, part);
}

}  // namespace

void shuffleStarts(uint32_t* starts, size_t n, uint64_t seed, LoadControl* control) {
  if (n == 0) return;
  reach(control, LoadControl::Step::Shuffling, 0);
  Random random(seed);
  // The draw's upper bound is N - 2, not N - 1: the last entry is never
  // drawn before the last step, which then moves it away from the end.
  const uint64_t bound = n == 1 ? 1 : n - 1;
  // For i = 0 .. N-1: exchange entries i and a draw. The draws are made in
  // their order, kAhead of them ahead of their exchange.
  size_t draws[kAhead];
  for (size_t i = 0; i < kAhead && i < n; ++i) {
    draws[i] = static_cast<size_t>(random.below(bound));
    __builtin_prefetch(&starts[draws[i]], 1);
  }
  // The progress is reported between runs of exchanges, before exchange
  // k * kReachEntries - 1 as ever, never inside a run: with no call in its
  // loop, the generator's state stays in registers (1.2x on a million).
  constexpr size_t kReachEntries = size_t{1} << 22;
  for (size_t i = 0; i < n;) {
    if (i % kReachEntries == kReachEntries - 1)
      reach(control, LoadControl::Step::Shuffling, static_cast<double>(i) / static_cast<double>(n));
    const size_t runEnd = std::min(n, (i / kReachEntries + 1) * kReachEntries - 1);
    for (const size_t end = std::max(runEnd, i + 1); i < end; ++i) {
      size_t& slot = draws[i % kAhead];
      const size_t j = slot;
      if (i + kAhead < n) {
        slot = static_cast<size_t>(random.below(bound));
        __builtin_prefetch(&starts[slot], 1);
      }
      std::swap(starts[i], starts[j]);
    }
  }
  reach(control, LoadControl::Step::Shuffling, 1);
}

void shuffleDraws(uint32_t* draws, size_t n, uint64_t seed) {
  Random random(seed);
  const uint64_t bound = n <= 1 ? 1 : n - 1;
  for (size_t i = 0; i < n; ++i) draws[i] = static_cast<uint32_t>(random.below(bound));
}

uint64_t clockSeed() {
  // Nanoseconds of the clock, moved on when two calls fall in one tick.
  static uint64_t last = 0;
  const auto now =
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  last = now > last ? now : last + 1;
  return last;
}

}  // namespace drill
