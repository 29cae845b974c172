/*
 * Fits a wanted picture placement to a frame so that no part of the frame stays empty. CoverFrame
 * first notes which edges fall short, then zooms in if the drawn size is too small, and last
 * shifts the picture over the frame. Each size test goes through DrawnPixels, so the fit agrees
 * with its truncation to whole pixels.
 */
#include "placing/frame_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace visage::placing {
namespace {

// The smallest zoom at which `pixels` draw at least `needed` wide.
float CoveringScale(int pixels, int needed) {
  // The quotient is only a first guess, as rounding to float can miss either way; the loops step
  // float by float to the smallest scale that covers. `pixels` must be above zero.
  float scale = static_cast<float>(static_cast<double>(needed) / pixels);
  const float zero = 0.0f;
  while (DrawnPixels(pixels, std::nextafter(scale, zero)) >= needed)
    scale = std::nextafter(scale, zero);
  while (DrawnPixels(pixels, scale) < needed)
    scale = std::nextafter(scale, std::numeric_limits<float>::infinity());
  return scale;
}

// The offset nearest `wanted` that keeps [offset, offset + drawn) over [0, frame).
int ShiftInto(int wanted, int drawn, int frame) {
  // With 500 drawn over a frame of 400 the range is -100 to 0, so 30 becomes 0 and -150 becomes
  // -100. The min keeps the bounds in order when drawn is less than frame.
  return std::clamp(wanted, std::min(0, frame - drawn), 0);
}

}  // namespace

int DrawnPixels(int pixels, float scale) {
  const float size = static_cast<float>(pixels) * scale;
  // Converting 2^31 or more to int is undefined, hence the limit; the negated test also catches
  // NaN, which gives 0.
  if (!(size < 2147483648.0f)) return size > 0 ? std::numeric_limits<int>::max() : 0;
  if (!(size > 0.0f)) return 0;
  return static_cast<int>(size);
}

CoveredPlacement CoverFrame(KindPlacement wanted, int sourceWidth, int sourceHeight,
                            FrameSize frame, double anchorX, double anchorY) {
  CoveredPlacement result{wanted};
  KindPlacement& placed = result.placement;
  const int drawnWidth = DrawnPixels(sourceWidth, wanted.scale);
  const int drawnHeight = DrawnPixels(sourceHeight, wanted.scale);
  if (wanted.x > 0) result.shortEdges |= kLeftEdge;
  if (wanted.y > 0) result.shortEdges |= kTopEdge;
  // Widened because a saturated width plus x could overflow int.
  if (wanted.x + static_cast<std::int64_t>(drawnWidth) < frame.width)
    result.shortEdges |= kRightEdge;
  if (wanted.y + static_cast<std::int64_t>(drawnHeight) < frame.height)
    result.shortEdges |= kBottomEdge;
  if (DrawnPixels(sourceWidth, placed.scale) < frame.width ||
      DrawnPixels(sourceHeight, placed.scale) < frame.height) {
    // The larger scale covers both directions; the other one may overshoot.
    const float scale = std::max(CoveringScale(sourceWidth, frame.width),
                                 CoveringScale(sourceHeight, frame.height));
    // Keep the anchor where the rule put it on screen.
    const double frameX = wanted.x + anchorX * wanted.scale;
    const double frameY = wanted.y + anchorY * wanted.scale;
    // With x 10, anchor 100 and scale 1 the anchor shows at 110; at scale 1.2, x becomes -10.
    placed = {static_cast<int>(std::lround(frameX - anchorX * scale)),
              static_cast<int>(std::lround(frameY - anchorY * scale)), scale};
    result.enlarged = true;
  }
  placed.x = ShiftInto(placed.x, DrawnPixels(sourceWidth, placed.scale), frame.width);
  placed.y = ShiftInto(placed.y, DrawnPixels(sourceHeight, placed.scale), frame.height);
  result.soft = placed.scale > kSoftScale;
  return result;
}

}  // namespace visage::placing
