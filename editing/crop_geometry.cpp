/*
 * Computes hit tests, drawn sizes, zoom steps and drag positions from its arguments alone, with no
 * shared state.
 */
#include "editing/crop_geometry.h"

namespace visage {

// Points on the frame's edge count as outside.
bool InsideFrame(const Rect& frame, Point point) {
  return frame.left < point.x && point.x < frame.right && frame.top < point.y &&
         point.y < frame.bottom;
}

int DrawnSize(int pixels, float scale) {
  return static_cast<int>(static_cast<float>(pixels) * scale);
}

float ZoomIn(float scale, int sensitivity) {
  return static_cast<float>(sensitivity * 0.01 + static_cast<double>(scale));
}

// A step landing at 0.1 or below is dropped, not clamped: with sensitivity 5, 0.5 becomes 0.45 but
// 0.12 stays 0.12.
float ZoomOut(float scale, int sensitivity) {
  const double candidate = static_cast<double>(scale) - sensitivity * 0.01;
  return candidate > 0.1 ? static_cast<float>(candidate) : scale;
}

Point DragPosition(Point committed, Point anchor, Point pointer) {
  return {committed.x - anchor.x + pointer.x, committed.y - anchor.y + pointer.y};
}

}  // namespace visage
