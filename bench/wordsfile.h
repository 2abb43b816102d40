// A lines file for measuring Load: short Russian words in Windows-1251, one a
// line, CR LF line ends, as a drill file written on Windows looks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// `count` lines picked from a fixed list of common words by a generator
// seeded with `seed`, so every run measures the same bytes.
std::string makeWordsFile(size_t count, uint64_t seed = 1);

}  // namespace bench
