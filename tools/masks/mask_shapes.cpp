#include "tools/masks/mask_shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "imaging/masks.h"
#include "tools/masks/profile.h"

namespace visage::tools {
namespace {

// The non-zero rectangle at the top-left of each grid: the kind's reduced picture.
struct Geometry {
  int width, height;
};

constexpr Geometry kRectangles[kKindCount] = {
    {240, 240}, {422, 600}, {204, 120}, {96, 82}, {48, 48}};

std::vector<double> Steps(int step, int count) {
  std::vector<double> distances;
  for (int i = 0; i < count; ++i) distances.push_back(step * i);
  return distances;
}

// Sampled average levels by distance from each edge of the rectangle.
struct Edges {
  Profile left, right, top, bottom;
};

const Edges& SoftEdges32() {
  static const Edges edges{
      {Steps(4, 12), {19, 46, 80, 118, 155, 187, 212, 229, 241, 247, 252, 255}},
      {Steps(4, 12), {25, 53, 89, 127, 164, 193, 216, 232, 243, 249, 253, 255}},
      {Steps(4, 12), {71, 108, 146, 179, 206, 225, 238, 246, 251, 254, 255, 255}},
      {Steps(4, 12), {25, 54, 89, 127, 163, 193, 216, 232, 243, 249, 253, 255}}};
  return edges;
}

const Edges& SoftEdges33() {
  static const Edges edges{{Steps(8, 10), {4, 26, 68, 120, 169, 207, 231, 245, 252, 255}},
                           {Steps(8, 10), {4, 26, 69, 120, 169, 206, 231, 245, 251, 255}},
                           {Steps(8, 10), {51, 99, 151, 194, 223, 241, 249, 254, 255, 255}},
                           {Steps(8, 10), {5, 32, 76, 128, 176, 211, 234, 246, 252, 255}}};
  return edges;
}

const Profile& RightFade35() {
  static const Profile fade(
      Steps(4, 15), {39, 62, 90, 119, 147, 172, 194, 212, 225, 236, 243, 248, 251, 254, 255});
  return fade;
}

// Deterministic noise in [0, 1) from a pixel's coordinates (a 32-bit integer hash).
double Noise(int kind, int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(kind) * 0x9E3779B9u ^
                    static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h / 4294967296.0;
}

// A smooth level with its grain: up to one level either way, none on the flat
// 0 and 255 parts, so plateaus stay exactly 255.
std::uint8_t Grained(double smooth, double noise) {
  const double level = std::round(smooth);
  if (level <= 0 || level >= 255) return static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
  return static_cast<std::uint8_t>(std::clamp(std::round(smooth + 2 * noise - 1), 0.0, 255.0));
}

// Rounds the rectangle's corners off a little: the product of two soft edges
// alone leaves the corner pixels a few levels too bright.
double CornerFactor(int x, int y, const Geometry& g) {
  const int dx = std::min(x, g.width - 1 - x);
  const int dy = std::min(y, g.height - 1 - y);
  return 1.0 - 0.6 * std::exp(-(dx * dx + dy * dy) / 8.0);
}

std::uint8_t SoftRectangle(const Edges& e, int kind, int x, int y, const Geometry& g) {
  const double h = std::min(e.left.At(x), e.right.At(g.width - 1 - x));
  const double v = std::min(e.top.At(y), e.bottom.At(g.height - 1 - y));
  return Grained(h * v / 255 * CornerFactor(x, y, g), Noise(kind, x, y));
}

std::uint8_t Level(int kind, int x, int y, const Geometry& g) {
  switch (kind) {
    case 0:
      return SoftRectangle(SoftEdges32(), kind, x, y, g);
    case 1:
      return SoftRectangle(SoftEdges33(), kind, x, y, g);
    case 3:  // alike in every row: the grain follows the column only
      return Grained(RightFade35().At(g.width - 1 - x), Noise(kind, x, 0));
    case 4:
      return (y == 0 || y == g.height - 1)
                 ? static_cast<std::uint8_t>(Noise(kind, x, y) < 0.5 ? 243 : 244)
                 : 255;
    default:  // a hard edge
      return 255;
  }
}

}  // namespace

std::vector<std::uint8_t> BuildMask(int kind) {
  const Geometry& g = kRectangles[kind];
  const int gridWidth = kMaskGrids[kind].width;
  std::vector<std::uint8_t> bytes(MaskPixelBytes(kind) + 2, 0);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const std::uint8_t level = Level(kind, x, y, g);
      std::uint8_t* pixel = &bytes[3 * (static_cast<std::size_t>(y) * gridWidth + x)];
      pixel[0] = pixel[1] = pixel[2] = level;
    }
  }
  return bytes;
}

}  // namespace visage::tools
