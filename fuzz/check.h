// The fuzz targets' rule check: stops the run at a broken rule, naming it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHECK(rule)                                                    \
  do {                                                                 \
    if (!(rule)) {                                                     \
      std::fprintf(stderr, "broken: %s (line %d)\n", #rule, __LINE__); \
      std::abort();                                                    \
    }                                                                  \
  } while (false)
