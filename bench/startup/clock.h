// The clock the bench driver and the programs it launches share.
#pragma once

#include <ctime>

namespace startupprobe {

inline long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace startupprobe
