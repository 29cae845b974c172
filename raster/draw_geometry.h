#pragma once

#include <cstdint>

namespace visage::raster {

// One axis of a draw. The image's pixels span [origin, origin + extent) of the
// destination. Destination pixel i is covered when its centre i + 0.5 lies in
// that span, so an integer rectangle covers exactly its own pixels. Covered
// pixels are numbered by their scaled index j = i - shift, shift = floor(origin):
// the scaled picture then depends on the origin only through `phase`, and a
// drag by whole pixels reuses it unchanged.
struct AxisPlacement {
  std::int64_t shift = 0;
  double phase = 0;        // origin - shift, in [0, 1)
  double extent = 0;       // destination pixels the whole image spans
  std::int64_t begin = 0;  // covered scaled indices [begin, end)
  std::int64_t end = 0;
};

// Rectangles and spans are stored beyond the reach of int overflow: an int
// origin plus an int extent fits easily.
inline constexpr double kMaxPlacement = 4294967296.0;

// False when the span covers nothing or is not a usable number: not finite,
// not positive, or beyond kMaxPlacement.
bool PlaceAxis(double origin, double extent, AxisPlacement& out);

// Scaled indices [first, last) of the covered pixels that lie on a
// destination of `size` pixels; empty when none do.
struct Span {
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool empty() const { return last <= first; }
  std::int64_t size() const { return last - first; }
};
Span VisibleSpan(const AxisPlacement& axis, int size);

// A rectangle of scaled indices, [x0, x1) x [y0, y1).
struct ScaledRect {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  std::int64_t width() const { return x1 - x0; }
  std::int64_t height() const { return y1 - y0; }
};
ScaledRect Intersect(const ScaledRect& a, const ScaledRect& b);

}  // namespace visage::raster
