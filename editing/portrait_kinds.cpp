/*
 * Holds the fixed sizes and rules of the five kinds, once as a constant table and once inside the
 * editable g_kinds. StandardKinds() builds the constant one on its first call, and
 * FillKindsTable() copies from it, so the numbers are kept in one place. Tables and captions share
 * one index, where 0 stands for kind 32.
 */
#include "editing/portrait_kinds.h"

namespace visage {

// All zero, divisors included, until FillKindsTable() has run.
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
  static const KindsTable kinds = [] {
    struct Fixed {
      int viewWidth, viewHeight, outWidth, outHeight, divisor;
      InterpolationMode colorMode;
      AlphaRule alphaRule;
    };
    constexpr auto kPlain = InterpolationMode::kDefault;
    constexpr auto kBilinear = InterpolationMode::kHighQualityBilinear;
    constexpr auto kTimesSource = AlphaRule::kMaskTimesSourceAlpha;
    constexpr auto kMaskAlone = AlphaRule::kMaskAlone;
    // Each view size divides evenly and fits its canvas: 288 × 246 over 3 gives 96 × 82 on 128 ×
    // 128.
    static constexpr Fixed kFixed[kKindCount] = {
        {480, 480, 256, 256, 2, kPlain, kTimesSource},
        {422, 600, 512, 1024, 1, kPlain, kTimesSource},
        {408, 240, 256, 128, 2, kPlain, kMaskAlone},
        {288, 246, 128, 128, 3, kBilinear, kTimesSource},
        {288, 288, 64, 64, 6, kBilinear, kMaskAlone},
    };
    KindsTable table{};
    for (int i = 0; i < kKindCount; ++i) {
      const Fixed& f = kFixed[i];
      PortraitKind& kind = table[i];
      kind.viewWidth = f.viewWidth;
      kind.viewHeight = f.viewHeight;
      kind.outWidth = f.outWidth;
      kind.outHeight = f.outHeight;
      kind.divisor = f.divisor;
      kind.colorMode = f.colorMode;
      kind.alphaRule = f.alphaRule;
    }
    return table;
  }();
  return kinds;
}

void FillKindsTable() {
  for (int i = 0; i < kKindCount; ++i) {
    PortraitKind& kind = g_kinds[i];
    const PortraitKind& fixed = StandardKinds()[i];
    // Field by field, because assigning the whole entry would also reset the stored placement.
    kind.viewWidth = fixed.viewWidth;
    kind.viewHeight = fixed.viewHeight;
    kind.outWidth = fixed.outWidth;
    kind.outHeight = fixed.outHeight;
    kind.divisor = fixed.divisor;
    kind.colorMode = fixed.colorMode;
    kind.alphaRule = fixed.alphaRule;
  }
}

}  // namespace visage
