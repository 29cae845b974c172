/*
 * Keeps the fixed sizes and drawing rules of the portrait kinds, their captions, and the shared
 * table g_kinds. StandardKinds() is the constant reference, and FillKindsTable() copies it into
 * g_kinds around the stored placements. Until that call the sizes and divisors in g_kinds are
 * zero, so it has to come before any use of them. The tables share one index, with kind 32 at
 * index 0.
 */
#include "portrait/portrait_kinds.h"

namespace visage {

KindsTable g_kinds{};

const std::array<std::string, kKindCount> g_kindCaptions = {
    "32  半身像，头部发丝到胸部",
    "33  半身像，头部上方半头到腰部",
    "34  脸  像，额头最上方到下巴，几乎不留发顶和脖子",
    "35  小头像，额头上面一点到喉结处，头部要稍偏左一点",
    "36  小头像，额头到下巴，位置正中",
};

const KindsTable& StandardKinds() {
  using raster::InterpolationMode;
  constexpr auto kPlain = InterpolationMode::kDefault;
  constexpr auto kBilinear = InterpolationMode::kHighQualityBilinear;
  constexpr auto kTimesSource = AlphaRule::kMaskTimesSourceAlpha;
  constexpr auto kMaskAlone = AlphaRule::kMaskAlone;
  // Dividing a view by its divisor makes it fit its canvas: 480 × 480 by 2 gives 240 × 240 on 256
  // × 256.
  static const KindsTable kinds = {{
      {.viewWidth = 480,
       .viewHeight = 480,
       .outWidth = 256,
       .outHeight = 256,
       .divisor = 2,
       .colorMode = kPlain,
       .alphaRule = kTimesSource},
      {.viewWidth = 422,
       .viewHeight = 600,
       .outWidth = 512,
       .outHeight = 1024,
       .divisor = 1,
       .colorMode = kPlain,
       .alphaRule = kTimesSource},
      {.viewWidth = 408,
       .viewHeight = 240,
       .outWidth = 256,
       .outHeight = 128,
       .divisor = 2,
       .colorMode = kPlain,
       .alphaRule = kMaskAlone},
      {.viewWidth = 288,
       .viewHeight = 246,
       .outWidth = 128,
       .outHeight = 128,
       .divisor = 3,
       .colorMode = kBilinear,
       .alphaRule = kTimesSource},
      {.viewWidth = 288,
       .viewHeight = 288,
       .outWidth = 64,
       .outHeight = 64,
       .divisor = 6,
       .colorMode = kBilinear,
       .alphaRule = kMaskAlone},
  }};
  return kinds;
}

// Takes the fixed fields; the stored placements stay as they are.
void FillKindsTable() {
  for (int i = 0; i < kKindCount; ++i) {
    PortraitKind kind = StandardKinds()[i];
    // The saved fields go into the copy first, because the whole entry is overwritten below.
    kind.savedX = g_kinds[i].savedX;
    kind.savedY = g_kinds[i].savedY;
    kind.savedScale = g_kinds[i].savedScale;
    g_kinds[i] = kind;
  }
}

}  // namespace visage
