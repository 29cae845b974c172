// A gray image drawn through the one-lane path gives the very bytes the
// four-lane path gives, whatever the placement, mode and alpha.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"
#include "tests/raster/raster_fixtures.h"

namespace visage::raster {
namespace {

using testing::MakeBitmap;
using testing::MakeBmp32;
using testing::PixelAt;

struct Case {
  int sourceW, sourceH;
  bool bmp;  // a BMP's opaque image, else a bitmap with its alpha
  InterpolationMode mode;
  int x, y, w, h;
  int targetW, targetH;
};

std::string Describe(const Case& c) {
  std::ostringstream out;
  out << c.sourceW << "x" << c.sourceH << (c.bmp ? " bmp" : " bitmap") << " mode "
      << static_cast<int>(c.mode) << " at " << c.x << "," << c.y << " size " << c.w << "x" << c.h
      << " on " << c.targetW << "x" << c.targetH;
  return out.str();
}

Bitmap Draw(const Image& image, const Bitmap& under, const Case& c) {
  Bitmap target = under;
  Surface surface(target);
  surface.SetInterpolationMode(c.mode);
  surface.DrawImage(image, c.x, c.y, c.w, c.h);
  return target;
}

void ExpectSameDraw(const Case& c, unsigned seed) {
  std::mt19937 rng(seed);
  // Gray pixels; a bitmap's alpha is often 0 or 255, as in a frame, and
  // sometimes anything.
  const auto gray = [&](int, int) {
    const std::uint32_t g = rng() & 0xFF;
    const std::uint32_t pick = rng() % 4;
    const std::uint32_t a = pick == 0 ? 0 : pick == 1 ? rng() & 0xFF : 0xFF;
    return (a << 24) | g * 0x010101u;
  };
  const Bitmap pixels = MakeBitmap(c.sourceW, c.sourceH, gray);
  const auto bmp =
      MakeBmp32(c.sourceW, c.sourceH, [&](int x, int y) { return PixelAt(pixels, x, y); });
  const auto make = [&](ImageTone tone) {
    return c.bmp ? Image::FromBmp32(bmp.data(), bmp.size(), tone) : Image::FromBitmap(pixels, tone);
  };
  const Bitmap under = MakeBitmap(c.targetW, c.targetH, [&](int, int) {
    return static_cast<std::uint32_t>(rng()) | (rng() % 2 == 0 ? 0xFF000000u : 0u);
  });
  const Bitmap colour = Draw(make(ImageTone::kColour), under, c);
  const Bitmap oneLane = Draw(make(ImageTone::kGray), under, c);
  for (int y = 0; y < c.targetH; ++y) {
    ASSERT_EQ(0, std::memcmp(colour.pixels() + colour.stride() * y,
                             oneLane.pixels() + oneLane.stride() * y, 4 * c.targetW))
        << Describe(c) << ", seed " << seed << ", row " << y;
  }
}

TEST(GrayDraw, OneLaneGivesTheBytesOfFourLanes) {
  using M = InterpolationMode;
  const Case cases[] = {
      // Reductions by about 2, 3 and 6 of a frame, as for the small kinds.
      {48, 48, false, M::kHighQuality, 0, 0, 24, 24, 32, 32},
      {29, 25, false, M::kHighQuality, 0, 0, 9, 8, 16, 16},
      {37, 41, false, M::kHighQualityBilinear, 0, 0, 6, 6, 8, 8},
      // A large picture shrunk through its halvings, on many rows (threads).
      {301, 397, true, M::kHighQuality, -7, -9, 150, 197, 161, 203},
      {301, 397, true, M::kDefault, -7, -9, 150, 197, 161, 203},
      // Enlarged, partly off the target on every side.
      {13, 11, true, M::kHighQuality, -5, -3, 40, 37, 31, 29},
      {13, 11, false, M::kHighQuality, -5, -3, 40, 37, 31, 29},
      {13, 11, false, M::kHighQualityBilinear, 3, 2, 21, 30, 27, 33},
      // One column, one row.
      {1, 9, false, M::kHighQuality, 0, 0, 3, 5, 4, 6},
      {9, 1, true, M::kHighQuality, 1, 1, 5, 3, 7, 5},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    ExpectSameDraw(c, seed++);
    if (HasFatalFailure()) return;
  }
  std::mt19937 rng(7);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  for (int i = 0; i < 300; ++i) {
    const Case c{pick(1, 40),   pick(1, 40),   pick(0, 1) == 1, static_cast<M>(pick(0, 2)),
                 pick(-12, 12), pick(-12, 12), pick(1, 50),     pick(1, 50),
                 pick(1, 40),   pick(1, 40)};
    ExpectSameDraw(c, seed++);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace visage::raster
