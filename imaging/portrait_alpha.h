#pragma once

#include <cstddef>
#include <cstdint>

namespace visage {

// How a kind's alpha is made from its mask.
enum class AlphaRule {
  kMaskTimesSourceAlpha,  // the mask's green byte scales the source's alpha
  kMaskAlone,             // the mask's first byte is the alpha
};

// Writes each pixel's alpha into the fourth byte of `colorPixels` (BGRA):
// from `mask` (3 bytes a pixel) alone, or scaled by the source's alpha, which
// the alpha canvas `alphaPixels` (BGRA, may be null for kMaskAlone) carries in
// its green byte. Colours are left untouched.
void ComposePortraitAlpha(std::uint8_t* colorPixels, const std::uint8_t* alphaPixels,
                          const std::uint8_t* mask, std::size_t pixels, AlphaRule rule);

// kMaskTimesSourceAlpha where the source's alpha is 255 on the top-left
// `rectWidth` x `rectHeight` of the `width` x `height` canvas and 0 elsewhere
// (an opaque picture covering its frame): the mask's green byte inside, 0
// outside, as ComposePortraitAlpha would give with such an alpha canvas.
void ComposeMaskWithinRect(std::uint8_t* colorPixels, const std::uint8_t* mask, int width,
                           int height, int rectWidth, int rectHeight);

}  // namespace visage
