#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "imaging/masks.h"
#include "imaging/portrait_alpha.h"
#include "raster/surface.h"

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
  // How the colour path resamples; the alpha path always uses kHighQuality.
  raster::InterpolationMode colorMode = raster::InterpolationMode::kDefault;
  AlphaRule alphaRule = AlphaRule::kMaskTimesSourceAlpha;
};

using KindsTable = std::array<PortraitKind, kKindCount>;

inline constexpr int kFirstKindNumber = 32;  // kind number = index + 32

// The five kinds with their fixed fields (sizes, divisors, rules) and no
// stored placements.
const KindsTable& StandardKinds();

// The window's kinds, stored placements included.
extern KindsTable g_kinds;
extern const std::array<std::string, kKindCount> g_kindCaptions;

// Sets the fixed fields of g_kinds from StandardKinds().
void FillKindsTable();

}  // namespace visage
