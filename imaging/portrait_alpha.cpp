#include "imaging/portrait_alpha.h"

#include <algorithm>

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

void ComposeMaskWithinRect(std::uint8_t* colorPixels, const std::uint8_t* mask, int width,
                           int height, int rectWidth, int rectHeight) {
  const int insideWidth = std::clamp(rectWidth, 0, width);
  const int insideHeight = std::clamp(rectHeight, 0, height);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* out = colorPixels + 4 * row;
    const std::uint8_t* maskRow = mask + 3 * row;
    const int inside = y < insideHeight ? insideWidth : 0;
    for (int x = 0; x < inside; ++x) out[4 * x + 3] = maskRow[3 * x + 1];
    for (int x = inside; x < width; ++x) out[4 * x + 3] = 0;
  }
}

}  // namespace visage
