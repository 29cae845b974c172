#include "dialog/zoom_pivot.h"

#include <cmath>
#include <limits>

namespace visage {
namespace {

int Clamped(double value) {
  if (!(value < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (!(value > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(std::lround(value));
}

}  // namespace

// The source point under the pivot is (pivot - offset) / from; it stays under
// the pivot when offset' = pivot - (pivot - offset) * to / from.
Point OffsetKeepingPivot(Point offset, Point pivot, float from, float to) {
  if (!(from > 0.0f) || !(to > 0.0f)) return offset;
  const double ratio = static_cast<double>(to) / static_cast<double>(from);
  return {Clamped(pivot.x - (static_cast<double>(pivot.x) - offset.x) * ratio),
          Clamped(pivot.y - (static_cast<double>(pivot.y) - offset.y) * ratio)};
}

}  // namespace visage
