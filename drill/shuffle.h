// The fixed shuffle of a line list's entries, and the seeds for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drill {

class LoadControl;

// The fixed shuffle of the `n` entry starts at `starts`: for i = 0 .. N-1,
// draw j uniformly from 0 .. N-2 and exchange entries i and j. The draws
// come from xoshiro256** seeded with `seed`, the same order everywhere. With
// `control`, it reports the Shuffling step there and throws LoadCancelled
// when asked to stop.
void shuffleStarts(uint32_t* starts, size_t n, uint64_t seed, LoadControl* control);

// A seed taken from the clock, new at every call.
uint64_t clockSeed();

}  // namespace drill
