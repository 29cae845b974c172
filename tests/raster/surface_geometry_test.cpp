// Where a draw lands: which pixels it covers, to the pixel, and that it
// leaves every other pixel alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"
#include "tests/raster/raster_fixtures.h"

namespace visage::raster {
namespace {

using testing::MakeBitmap;
using testing::MakeBmp32;
using testing::PixelAt;

constexpr std::uint32_t kFlat = 0xFF3C8AD2;    // the source's colour
// Differs from kFlat in all four bytes, so a stray write of the flat colour shows.
constexpr std::uint32_t kMarker = 0x80102030;  // what the surface held before
constexpr InterpolationMode kModes[] = {InterpolationMode::kDefault,
                                        InterpolationMode::kHighQuality,
                                        InterpolationMode::kHighQualityBilinear};

struct Rect {
  int x, y, w, h;
};

// The right and bottom edges are outside, so a zero width or height contains nothing. The sums are
// plain int and must not overflow, which is why the tests with huge rectangles pass the clipped
// result instead.
bool Inside(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Every pixel of `covered` holds `inside`, every other pixel `outside`.
void ExpectCoverage(const Bitmap& bitmap, const Rect& covered, std::uint32_t inside,
                    std::uint32_t outside, const std::string& what) {
  int wrong = 0;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint32_t want = Inside(covered, x, y) ? inside : outside;
      // The count goes up only on a mismatch, and just the first three are reported to keep a
      // failing run readable.
      if (PixelAt(bitmap, x, y) != want && wrong++ < 3) {
        ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                      << PixelAt(bitmap, x, y) << ", want " << want;
      }
    }
  }
}

// Odd source sizes drawn reduced, one to one and enlarged, at positive,
// negative and outside offsets and larger than the surface: the pixels of
// the rectangle, and only they, become the flat colour, opaque.
TEST(SurfaceGeometry, IntegerRectangleCoversExactlyItsPixels) {
  // On the 10 x 8 surface, {20, 1, 4, 4} lies wholly outside, {-9, 0, 9, 8} ends exactly at the
  // left edge and covers nothing, and the last one leaves 3 x 2 pixels in the top left corner.
  const Rect rects[] = {{2, 3, 4, 2},    {-3, -2, 6, 5},
                        {7, 6, 10, 10},  {20, 1, 4, 4},
                        {-9, 0, 9, 8},   {-2, -2, 14, 12},
                        {3, 3, 1, 1},    {0, 0, 11, 9},
                        {1, -40, 5, 45}, {-1000, -1000, 1003, 1002}};
  const std::pair<int, int> sources[] = {{7, 5}, {1, 1}, {13, 3}, {31, 17}};
  for (const auto& [sw, sh] : sources) {
    const auto bmp =
        MakeBmp32(sw, sh, [](int, int) { return kFlat & 0x00FFFFFF; });  // alpha byte 0: ignored
    const Image image = Image::FromBmp32(bmp.data(), bmp.size());
    // The frame carries alpha 255 where the BMP's fourth byte is 0, yet both must give the same
    // opaque pixels.
    const Bitmap frame = MakeBitmap(sw, sh, [](int, int) { return kFlat; });
    const Image framed = Image::FromBitmap(frame);
    for (const Image* source : {&image, &framed}) {
      for (InterpolationMode mode : kModes) {
        for (const Rect& r : rects) {
          // An opaque source must replace what was there exactly, whether that was half
          // transparent or empty.
          for (const std::uint32_t under : {kMarker, 0u}) {
            Bitmap target(10, 8);
            Surface surface(target);
            surface.Clear(under);
            surface.SetInterpolationMode(mode);
            surface.DrawImage(*source, r.x, r.y, r.w, r.h);
            ExpectCoverage(target, r, kFlat, under,
                           std::to_string(sw) + "x" + std::to_string(sh) + " mode " +
                               std::to_string(static_cast<int>(mode)) + " rect " +
                               std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                               std::to_string(r.w) + "x" + std::to_string(r.h) +
                               (source == &framed ? " bitmap" : " bmp"));
          }
        }
      }
    }
  }
}

// A real-valued rectangle covers the pixels whose centres lie inside it.
TEST(SurfaceGeometry, RealRectangleCoversPixelsWhoseCentresLieInside) {
  struct Case {
    float x, y, w, h;
    Rect covered;
  };
  // The first case spans 1.5 to 4.5 across: centres 1.5, 2.5 and 3.5 count, 4.5 on the right edge
  // does not, which makes three columns. Covered pixels take the colour in full, even where an
  // edge of the rectangle cuts through them.
  const Case cases[] = {
      {1.5f, 2.25f, 3.0f, 2.5f, {1, 2, 3, 3}},
      {-0.5f, -0.6f, 2.0f, 2.0f, {0, 0, 1, 1}},
      {0.0f, 0.0f, 4.0f, 3.0f, {0, 0, 4, 3}},
      {2.4f, 1.0f, 0.2f, 1.0f, {2, 1, 1, 1}},  // a sliver over one centre
      {2.6f, 1.0f, 0.2f, 1.0f, {0, 0, 0, 0}},  // a sliver between centres
      {8.7f, 6.9f, 100.0f, 100.0f, {9, 7, 1, 1}},
  };
  const auto bmp = MakeBmp32(5, 3, [](int, int) { return kFlat; });
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  for (InterpolationMode mode : kModes) {
    for (const Case& c : cases) {
      Bitmap target(10, 8);
      // The surface is not cleared here, so the expected 0 outside the rectangle relies on a new
      // Bitmap starting as zeros.
      Surface surface(target);
      surface.SetInterpolationMode(mode);
      surface.DrawImage(image, c.x, c.y, c.w, c.h);
      ExpectCoverage(target, c.covered, kFlat, 0,
                     "rect " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                         std::to_string(c.w) + "x" + std::to_string(c.h));
    }
  }
}

TEST(SurfaceGeometry, EmptyOrUnusableRectanglesDrawNothing) {
  const auto bmp = MakeBmp32(4, 4, [](int, int) { return kFlat; });
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Bitmap target(6, 6);
  Surface surface(target);
  // The draws below share one marked target, so the single check after them catches a stray pixel
  // from any of them.
  surface.Clear(kMarker);
  surface.DrawImage(image, 1, 1, 0, 3);
  surface.DrawImage(image, 1, 1, 3, -2);
  surface.DrawImage(image, 1, 1, -3, -3);
  // INT32_MIN cannot be negated in 32 bits, so it tests more than another negative width would.
  surface.DrawImage(image, 1, 1, INT32_MIN, 3);
  surface.DrawImage(image, nan, 1.0f, 3.0f, 3.0f);
  surface.DrawImage(image, 1.0f, 1.0f, inf, 3.0f);
  // This rectangle does span the surface, but its coordinates are far beyond the range of int, and
  // it is expected to draw nothing.
  surface.DrawImage(image, -1e30f, 0.0f, 2e30f, 6.0f);
  surface.DrawImage(Image(), 0, 0, 6, 6);
  surface.DrawImageUnscaled(Image(), 0, 0);
  // The covered rectangle is empty, so the inside value of 0 is not compared with any pixel.
  ExpectCoverage(target, {0, 0, 0, 0}, 0, kMarker, "nothing drawn");
  // A bitmap without pixels must accept a clear and a draw and stay empty.
  Bitmap none;
  Surface nowhere(none);
  nowhere.Clear(kFlat);
  nowhere.DrawImage(image, 0, 0, 4, 4);
  EXPECT_TRUE(none.empty());
}

TEST(SurfaceGeometry, LargestIntegerRectanglesClipWithoutOverflow) {
  const auto bmp = MakeBmp32(3, 2, [](int, int) { return kFlat; });
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  for (InterpolationMode mode : kModes) {
    Bitmap target(5, 4);
    Surface surface(target);
    surface.SetInterpolationMode(mode);
    // Here x + width is about twice INT32_MAX and does not fit in 32 bits.
    surface.DrawImage(image, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    // This one ends at INT32_MIN + INT32_MAX = -1, just short of the surface, so it too covers
    // nothing.
    surface.DrawImage(image, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    ExpectCoverage(target, {0, 0, 0, 0}, 0, 0, "beyond reach");
    // The right edge, INT32_MAX - 2, still fits, and the whole 5 x 4 surface lies inside, showing
    // a tiny part of the source.
    surface.DrawImage(image, -2, -3, INT32_MAX, INT32_MAX);
    ExpectCoverage(target, {0, 0, 5, 4}, kFlat, 0, "huge enlargement");
  }
}

// One to one, the source arrives unchanged: a BMP opaque whatever its fourth
// byte, a bitmap with its own alpha over a transparent surface.
TEST(SurfaceGeometry, UnscaledDrawCopiesPixelsAtTheirOffset) {
  // Red follows x and green follows y, so no two pixels are alike and a shifted or mirrored copy
  // fails. Pixel (1, 0) is 0x25320001. Only (0, 0) has alpha 0, and its colour is 0 too, so the
  // exact comparison below never expects colour under zero alpha.
  const auto pattern = [](int x, int y) {
    return static_cast<std::uint32_t>(((x * 37 + y * 11) & 0xFF) << 24 | (x * 50) << 16 |
                                      (y * 60) << 8 | (x ^ y));
  };
  const auto bmp = MakeBmp32(4, 3, pattern);
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  const Bitmap frame = MakeBitmap(4, 3, pattern);
  const Image framed = Image::FromBitmap(frame);
  // The offsets place the source fully inside, cut at the top left, and cut at the bottom right:
  // at {5, 4} only 2 x 2 of its pixels land on the 7 x 6 target.
  for (const auto& [x, y] : {std::pair{0, 0}, {2, 1}, {-2, -1}, {5, 4}}) {
    for (InterpolationMode mode : kModes) {
      Bitmap target(7, 6);
      Bitmap framedTarget(7, 6);
      Surface surface(target);
      Surface framedSurface(framedTarget);
      surface.SetInterpolationMode(mode);
      framedSurface.SetInterpolationMode(mode);
      // The BMP goes through the unscaled call and the bitmap through a 4 x 3 rectangle, so both
      // ways of asking for one to one are held to the same offsets.
      surface.DrawImageUnscaled(image, x, y);
      framedSurface.DrawImage(framed, x, y, 4, 3);
      for (int ty = 0; ty < 6; ++ty) {
        for (int tx = 0; tx < 7; ++tx) {
          const bool in = Inside({x, y, 4, 3}, tx, ty);
          // Target pixel (tx, ty) shows source pixel (tx - x, ty - y); outside the rectangle the
          // target must still be 0.
          const std::uint32_t source = in ? pattern(tx - x, ty - y) : 0;
          EXPECT_EQ(PixelAt(target, tx, ty), in ? (source | 0xFF000000u) : 0u) << tx << "," << ty;
          EXPECT_EQ(PixelAt(framedTarget, tx, ty), source) << tx << "," << ty;
        }
      }
    }
  }
}

// The whole source maps onto the whole rectangle, the right way round: the
// corner pixels of an enlarged picture are its corner pixels.
TEST(SurfaceGeometry, CornersLandInTheirCorners) {
  const std::uint32_t corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  // Splits the 6 x 4 source into four flat 3 x 2 blocks: red and green above, blue and yellow
  // below. Pixel (5, 3) gives index 1 * 2 + 1 = 3, yellow.
  const auto pixel = [&](int x, int y) { return corners[(y / 2) * 2 + (x / 3)]; };
  const auto bmp = MakeBmp32(6, 4, pixel);
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  for (InterpolationMode mode : kModes) {
    // The first rectangle runs past the right and bottom of the 24 x 12 target, so only its top
    // left corner is checked. The second runs past all four sides and reaches only the last check.
    // The third fits and has all four corners checked; it halves the source, and each of its
    // corner pixels stands for 2 x 2 source pixels of one colour.
    for (const Rect& r : {Rect{1, 2, 25, 13}, Rect{-4, -3, 31, 17}, Rect{0, 0, 3, 2}}) {
      Bitmap target(24, 12);
      Surface surface(target);
      surface.SetInterpolationMode(mode);
      surface.DrawImage(image, r.x, r.y, r.w, r.h);
      // The rectangle's outermost pixels after clipping to the target; right and bottom are the
      // last covered pixels, hence the - 1.
      const int left = std::max(r.x, 0);
      const int top = std::max(r.y, 0);
      const int right = std::min(r.x + r.w, 24) - 1;
      const int bottom = std::min(r.y + r.h, 12) - 1;
      if (r.x >= 0 && r.y >= 0) {
        EXPECT_EQ(PixelAt(target, left, top), corners[0]);
      }
      if (r.y >= 0 && r.x + r.w <= 24) {
        EXPECT_EQ(PixelAt(target, right, top), corners[1]);
      }
      if (r.x >= 0 && r.y + r.h <= 12) {
        EXPECT_EQ(PixelAt(target, left, bottom), corners[2]);
      }
      if (r.x + r.w <= 24 && r.y + r.h <= 12) {
        EXPECT_EQ(PixelAt(target, right, bottom), corners[3]);
      }
      // With the corners cut off, the target's last pixel (23, 11) stands in: it falls at about
      // (5.3, 3.4) in the source, still inside the yellow block.
      if (r.x < 0 && r.y < 0) {
        EXPECT_EQ(PixelAt(target, right, bottom), corners[3]);
      }
    }
  }
}

}  // namespace
}  // namespace visage::raster
