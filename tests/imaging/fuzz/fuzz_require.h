#pragma once

#include <cstdio>
#include <cstdlib>

// A fuzz target's check: prints the failed condition and aborts, so libFuzzer
// keeps the input that broke it. Active in every build type.
#define REQUIRE(condition)                                                         \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)
