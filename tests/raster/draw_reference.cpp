/*
 * Each covered target pixel is worked out on its own. ReferenceDraw turns the source into a
 * premultiplied plane, halves it as often as LevelFor says, then for each target pixel whose
 * centre lies in the rectangle has Sample weigh plane pixels along two axes and Over blend the
 * result into the target's straight-alpha bytes. The axis steps are divided by two for each
 * halving, so plane and axes must be changed together.
 */
#include "tests/raster/draw_reference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace visage::raster::testing {
namespace {

using Pixel = std::array<double, 4>;  // premultiplied b, g, r, a on the 0..255 scale

struct Plane {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;
  // Coordinates past an edge read the edge pixel, which needs a plane at least 1 x 1.
  const Pixel& At(int x, int y) const {
    return pixels[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width +
                  std::clamp(x, 0, width - 1)];
  }
};

Plane Premultiplied(const ReferenceSource& s) {
  Plane plane{s.width, s.height, {}};
  for (int i = 0; i < s.width * s.height; ++i) {
    const std::uint8_t* p = s.pixels + 4 * i;
    const double a = s.opaque ? 255.0 : p[3];
    plane.pixels.push_back({p[0] * a / 255, p[1] * a / 255, p[2] * a / 255, a});
  }
  return plane;
}

// Level k + 1: the rounded average of 2 x 2 pixels of level k, edges repeated.
Plane Halved(const Plane& from) {
  // Rounding up keeps an odd last column: width 5 gives 3, and the third averages column 4 with
  // itself.
  Plane to{(from.width + 1) / 2, (from.height + 1) / 2, {}};
  for (int y = 0; y < to.height; ++y) {
    for (int x = 0; x < to.width; ++x) {
      Pixel p;
      for (int c = 0; c < 4; ++c) {
        const double sum = from.At(2 * x, 2 * y)[c] + from.At(2 * x + 1, 2 * y)[c] +
                           from.At(2 * x, 2 * y + 1)[c] + from.At(2 * x + 1, 2 * y + 1)[c];
        p[c] = std::floor((sum + 2) / 4);
      }
      to.pixels.push_back(p);
    }
  }
  return to;
}

// The cubic goes below zero between 1 and 2 (at 1.5 it is -0.0625), so its sums can overshoot the
// pixels they blend.
double Kernel(bool cubic, double x) {
  x = std::fabs(x);
  if (!cubic) return std::max(0.0, 1 - x);
  if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
  if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
  return 0;
}

struct Axis {
  double origin, extent, step;
  bool cubic, prefilter, clamp;
};

struct Tap {
  int index;
  double weight;
};

// Taps of destination pixel i: its centre's place in the plane, the kernel
// widened by the reduction when prefiltered, weights summing to 1.
std::vector<Tap> Taps(const Axis& a, int i, int size, int& low, int& high) {
  const double shift = std::floor(a.origin);
  // Plane pixel k has its centre at k: with origin 0 and step 2, i = 3 gives 3.5 * 2 - 0.5 = 6.5,
  // midway between pixels 6 and 7.
  const double centre = (i - shift + 0.5 - (a.origin - shift)) * a.step - 0.5;
  const double scale = a.prefilter ? std::max(1.0, a.step) : 1.0;
  const double radius = (a.cubic ? 2 : 1) * scale;
  std::vector<Tap> taps;
  double sum = 0;
  for (int k = static_cast<int>(std::ceil(centre - radius)); k <= std::floor(centre + radius);
       ++k) {
    const double w = Kernel(a.cubic, (k - centre) / scale);
    // Taps outside the plane keep their weight but move to the edge pixel, so an index can occur
    // several times.
    taps.push_back({std::clamp(k, 0, size - 1), w});
    sum += w;
  }
  for (Tap& t : taps) t.weight /= sum;
  low = std::clamp(static_cast<int>(std::floor(centre)), 0, size - 1);
  high = std::clamp(static_cast<int>(std::floor(centre)) + 1, 0, size - 1);
  return taps;
}

Pixel Between(Pixel v, const Pixel& a, const Pixel& b) {
  for (int c = 0; c < 4; ++c) v[c] = std::clamp(v[c], std::min(a[c], b[c]), std::max(a[c], b[c]));
  return v;
}

// Columns first down, then across, each clamped between its two nearest
// pixels where the axis asks for it.
Pixel Sample(const Plane& plane, const Axis& ax, const Axis& ay, int i, int j) {
  int xl, xh, yl, yh;
  const std::vector<Tap> tx = Taps(ax, i, plane.width, xl, xh);
  const std::vector<Tap> ty = Taps(ay, j, plane.height, yl, yh);
  const auto column = [&](int x) {
    Pixel v{};
    for (const Tap& t : ty)
      for (int c = 0; c < 4; ++c) v[c] += t.weight * plane.At(x, t.index)[c];
    return ay.clamp ? Between(v, plane.At(x, yl), plane.At(x, yh)) : v;
  };
  Pixel v{};
  for (const Tap& t : tx) {
    const Pixel col = column(t.index);
    for (int c = 0; c < 4; ++c) v[c] += t.weight * col[c];
  }
  // The limits across are finished columns, already clamped downwards where ay asks for it, not
  // raw plane pixels.
  return ax.clamp ? Between(v, column(xl), column(xh)) : v;
}

void Over(Pixel p, bool opaque, std::uint8_t* out) {
  for (double& c : p) c = std::clamp(c, 0.0, 255.0);
  if (opaque) p[3] = 255;
  // Colour above alpha is not a valid premultiplied value, so it is capped after the overshoot is
  // cut.
  for (int c = 0; c < 3; ++c) p[c] = std::min(p[c], p[3]);
  // What still shows of the target: source colour 51 at alpha 51 over an opaque 100 leaves 204,
  // and 51 + 100 * 204 / 255 = 131.
  const double under = out[3] * (1 - p[3] / 255);
  const double alpha = p[3] + under;
  // Both sides are transparent; leaving here avoids dividing by zero below.
  if (alpha <= 0) return;
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<std::uint8_t>(
        std::lround(std::min(255.0, (p[c] + out[c] * under / 255) * 255 / alpha)));
  out[3] = static_cast<std::uint8_t>(std::lround(alpha));
}

int LevelFor(const ReferenceSource& s, double stepX, double stepY, InterpolationMode mode) {
  if (mode == InterpolationMode::kDefault || !s.keepsCache) return 0;
  int level = 0;
  while (std::min(stepX, stepY) >= std::pow(2.0, level + 1)) ++level;
  double bytes = 0;
  for (int k = 1, w = s.width, h = s.height; k <= level; ++k) {
    w = (w + 1) / 2;
    h = (h + 1) / 2;
    bytes += 4.0 * w * h;
  }
  // The halved copies together may take half the source's bytes; beyond that no level is used at
  // all. A 1 x 9 source would need 20 bytes against 18.
  return bytes <= 4.0 * s.width * s.height / 2 ? level : 0;
}

}  // namespace

void ReferenceDraw(const ReferenceSource& source, Bitmap& target, double x, double y, double width,
                   double height, InterpolationMode mode) {
  // Written as a negation so that a NaN size also returns.
  if (!(width > 0 && height > 0)) return;
  const double stepX = source.width / width;
  const double stepY = source.height / height;
  const int level = LevelFor(source, stepX, stepY, mode);
  Plane plane = Premultiplied(source);
  for (int k = 0; k < level; ++k) plane = Halved(plane);
  const bool hq = mode != InterpolationMode::kDefault;
  const bool cubic = mode == InterpolationMode::kHighQuality;
  const Axis ax{x,     width, stepX / std::pow(2.0, level),
                cubic, hq,    cubic && stepX / std::pow(2.0, level) < 1};
  const Axis ay{y,     height, stepY / std::pow(2.0, level),
                cubic, hq,     cubic && stepY / std::pow(2.0, level) < 1};
  for (int j = 0; j < target.height(); ++j) {
    for (int i = 0; i < target.width(); ++i) {
      // A centre on the left or top edge counts and one on the right or bottom does not, so
      // touching rectangles share no pixel.
      if (x <= i + 0.5 && i + 0.5 < x + width && y <= j + 0.5 && j + 0.5 < y + height) {
        Over(Sample(plane, ax, ay, i, j), source.opaque,
             target.pixels() + target.stride() * j + 4 * i);
      }
    }
  }
}

}  // namespace visage::raster::testing
