// The fixed shuffle of a list's entry starts, and the clock's seeds.
#include "drill/shuffle.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "drill/loadcontrol.h"
#include "drill/shufflerandom.h"

namespace drill {

namespace {

constexpr size_t kAhead = kShuffleAhead;

void reach(LoadControl* control, LoadControl::Step step, double part) {
  if (control) control->reach(step, part);
}

}  // namespace

void shuffleStarts(uint32_t* starts, size_t n, uint64_t seed, LoadControl* control) {
  if (n == 0) return;
  reach(control, LoadControl::Step::Shuffling, 0);
  ShuffleRandom random(seed);
  const uint64_t bound = drawBound(n);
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
  // Each exchange before the last kAhead draws one more ahead; the last
  // kAhead only exchange. Two loops, so that neither asks at every entry
  // which it is (0.9x on 10^6 and 10^7).
  const size_t drawing = n > kAhead ? n - kAhead : 0;
  for (size_t i = 0; i < n;) {
    if (i % kReachEntries == kReachEntries - 1)
      reach(control, LoadControl::Step::Shuffling, static_cast<double>(i) / static_cast<double>(n));
    const size_t runEnd = std::min(n, (i / kReachEntries + 1) * kReachEntries - 1);
    const size_t end = std::max(runEnd, i + 1);
    for (const size_t drawEnd = std::min(end, drawing); i < drawEnd; ++i) {
      size_t& slot = draws[i % kAhead];
      const size_t j = slot;
      slot = static_cast<size_t>(random.below(bound));
      __builtin_prefetch(&starts[slot], 1);
      std::swap(starts[i], starts[j]);
    }
    for (; i < end; ++i) std::swap(starts[i], starts[draws[i % kAhead]]);
  }
  reach(control, LoadControl::Step::Shuffling, 1);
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
