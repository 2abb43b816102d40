// The clock and the memory figure every benchmark here reports with.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace bench {

// CLOCK_MONOTONIC, which a benchmark and the programs it launches share.
inline long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline double monotonicSeconds() { return double(monotonicNs()) / 1e9; }

// This process's resident memory now, in KiB.
inline long residentKib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace bench
