#pragma once

#include "placing/framing_rules.h"

namespace visage::placing {

// Edges of the picture that lie inside the framing a rule wanted: the
// picture ends there before the frame does.
enum PictureEdge : unsigned {
  kLeftEdge = 1,
  kTopEdge = 2,
  kRightEdge = 4,
  kBottomEdge = 8,
};

// What became of a kind's framing when the picture had to cover the frame.
struct CoveredPlacement {
  KindPlacement placement;
  bool enlarged = false;    // the framing reached past the picture: zoomed in to cover
  bool soft = false;        // the picture is enlarged more than kSoftScale
  unsigned shortEdges = 0;  // PictureEdge bits: where the wanted framing left the picture
};

// Above this zoom the output looks soft.
inline constexpr float kSoftScale = 1.5f;

// The drawn size of `pixels` source pixels at `scale`, as the crop view and
// the export draw it: the product in single precision, truncated toward zero
// (saturating).
int DrawnPixels(int pixels, float scale);

// Moves `wanted` so the picture covers the whole frame; only when no shift can
// do that, zooms in as little as needed about the point of the frame that
// shows `anchorX`, `anchorY` (source pixels), then shifts again.
CoveredPlacement CoverFrame(KindPlacement wanted, int sourceWidth, int sourceHeight,
                            FrameSize frame, double anchorX, double anchorY);

}  // namespace visage::placing
