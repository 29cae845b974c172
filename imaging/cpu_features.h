#pragma once

namespace visage {

// Whether this processor runs AVX2 instructions, asked once.
inline bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  return avx2;
}

}  // namespace visage
