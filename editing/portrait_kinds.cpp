#include "editing/portrait_kinds.h"

namespace visage {

std::array<PortraitKind, kKindCount> g_kinds{};

const std::array<std::string, kKindCount> g_kindCaptions = {
    "32  半身像，头部发丝到胸部",
    "33  半身像，头部上方半头到腰部",
    "34  脸  像，额头最上方到下巴，几乎不留发顶和脖子",
    "35  小头像，额头上面一点到喉结处，头部要稍偏左一点",
    "36  小头像，额头到下巴，位置正中",
};

void FillKindsTable() {
  struct Fixed {
    int viewWidth, viewHeight, outWidth, outHeight, divisor;
  };
  static constexpr Fixed kFixed[kKindCount] = {
      {480, 480, 256, 256, 2}, {422, 600, 512, 1024, 1}, {408, 240, 256, 128, 2},
      {288, 246, 128, 128, 3}, {288, 288, 64, 64, 6},
  };
  for (int i = 0; i < kKindCount; ++i) {
    PortraitKind& kind = g_kinds[i];
    kind.viewWidth = kFixed[i].viewWidth;
    kind.viewHeight = kFixed[i].viewHeight;
    kind.outWidth = kFixed[i].outWidth;
    kind.outHeight = kFixed[i].outHeight;
    kind.divisor = kFixed[i].divisor;
  }
}

}  // namespace visage
