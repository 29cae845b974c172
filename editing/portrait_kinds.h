#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "imaging/masks.h"

namespace visage {

struct PortraitKind {
  std::int32_t viewWidth = 0;  // crop frame on screen, and the full-size render
  std::int32_t viewHeight = 0;
  std::int32_t outWidth = 0;  // output canvas
  std::int32_t outHeight = 0;
  std::int32_t savedX = 0;  // stored placement
  std::int32_t savedY = 0;
  float savedScale = 0.0f;
  std::int32_t divisor = 0;  // the render is reduced by this before it goes on the canvas
};

inline constexpr int kFirstKindNumber = 32;  // kind number = index + 32

extern std::array<PortraitKind, kKindCount> g_kinds;
extern const std::array<std::string, kKindCount> g_kindCaptions;

// Sets the fixed fields (sizes and divisors) of g_kinds.
void FillKindsTable();

}  // namespace visage
