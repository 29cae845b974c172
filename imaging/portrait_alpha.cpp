#include "imaging/portrait_alpha.h"

namespace visage {

void ComposePortraitAlpha(std::uint8_t* colorPixels, const std::uint8_t* alphaPixels,
                          const std::uint8_t* mask, std::size_t pixels, AlphaRule rule) {
  if (rule == AlphaRule::kMaskAlone) {
    for (std::size_t i = 0; i < pixels; ++i) colorPixels[4 * i + 3] = mask[3 * i];
    return;
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned product = unsigned{mask[3 * i + 1]} * alphaPixels[4 * i + 1];
    colorPixels[4 * i + 3] = static_cast<std::uint8_t>(product / 255);
  }
}

}  // namespace visage
