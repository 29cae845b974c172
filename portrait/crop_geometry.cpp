#include "portrait/crop_geometry.h"

#include <limits>

namespace visage {

bool InsideFrame(const Rect& frame, Point point) {
  return frame.left < point.x && point.x < frame.right && frame.top < point.y &&
         point.y < frame.bottom;
}

int DrawnSize(int pixels, float scale) {
  const float size = static_cast<float>(pixels) * scale;
  // A size no int can hold (only a zoom far beyond any picture) saturates
  // instead of converting out of range.
  if (!(size < 2147483648.0f)) return size > 0 ? std::numeric_limits<int>::max() : 0;
  if (!(size > -2147483648.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(size);
}

float ZoomIn(float scale, int sensitivity) {
  return static_cast<float>(sensitivity * 0.01 + static_cast<double>(scale));
}

float ZoomOut(float scale, int sensitivity) {
  const double candidate = static_cast<double>(scale) - sensitivity * 0.01;
  return candidate > 0.1 ? static_cast<float>(candidate) : scale;
}

Point DragPosition(Point committed, Point anchor, Point pointer) {
  return {committed.x - anchor.x + pointer.x, committed.y - anchor.y + pointer.y};
}

}  // namespace visage
