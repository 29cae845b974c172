/*
 * Places one axis of a draw on the pixel grid, and cuts spans and rectangles of scaled indices
 * down to the part that overlaps.
 */
#include "raster/draw_geometry.h"

#include <algorithm>
#include <cmath>

namespace visage::raster {

bool PlaceAxis(double origin, double extent, AxisPlacement& out) {
  if (!std::isfinite(origin) || !std::isfinite(extent) || extent <= 0 ||
      std::fabs(origin) > kMaxPlacement || extent > kMaxPlacement) {
    return false;
  }
  const double floorOrigin = std::floor(origin);
  out.shift = static_cast<std::int64_t>(floorOrigin);
  out.phase = origin - floorOrigin;
  out.extent = extent;
  // j is covered when phase <= j + 0.5 < phase + extent.
  out.begin = static_cast<std::int64_t>(std::ceil(out.phase - 0.5));
  // Origin 2.6 and extent 3 give shift 2, phase 0.6, begin ceil(0.1) = 1 and end ceil(3.1) = 4:
  // destination pixels 3 to 5.
  out.end = static_cast<std::int64_t>(std::ceil(out.phase + extent - 0.5));
  return out.end > out.begin;
}

Span VisibleSpan(const AxisPlacement& axis, int size) {
  Span span;
  // Destination pixel 0 has scaled index -shift, the lowest that can show.
  span.first = std::max(axis.begin, -axis.shift);
  span.last = std::min(axis.end, static_cast<std::int64_t>(size) - axis.shift);
  return span;
}

ScaledRect Intersect(const ScaledRect& a, const ScaledRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

}  // namespace visage::raster
