// What a draw looks like: flat stays flat, reductions average, enlargements
// are smooth, and transparent pixels never lend their colour.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"
#include "tests/raster/raster_fixtures.h"

namespace visage::raster {
namespace {

using testing::Channel;
using testing::MakeBitmap;
using testing::MakeBmp32;
using testing::PixelAt;

constexpr InterpolationMode kModes[] = {InterpolationMode::kDefault,
                                        InterpolationMode::kHighQuality,
                                        InterpolationMode::kHighQualityBilinear};
constexpr InterpolationMode kHighModes[] = {InterpolationMode::kHighQuality,
                                            InterpolationMode::kHighQualityBilinear};

std::string ModeName(InterpolationMode mode) {
  return mode == InterpolationMode::kDefault       ? "default"
         : mode == InterpolationMode::kHighQuality ? "high quality"
                                                   : "high-quality bilinear";
}

Bitmap Draw(const Image& image, InterpolationMode mode, int w, int h,
            std::uint32_t under = 0xFF000000) {
  Bitmap target(w, h);
  Surface surface(target);
  surface.Clear(under);
  surface.SetInterpolationMode(mode);
  surface.SetSmoothingMode(SmoothingMode::kAntiAlias);
  surface.DrawImage(image, 0, 0, w, h);
  return target;
}

// Reductions through every pyramid depth and enlargements, of a large flat
// picture: every pixel keeps the colour exactly, edges included.
TEST(SurfaceQuality, FlatColourStaysFlatInEveryMode) {
  constexpr std::uint32_t kColour = 0xFF3C8AD2;
  const auto bmp = MakeBmp32(301, 203, [](int, int) { return kColour; });
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  const Bitmap frame = MakeBitmap(61, 47, [](int, int) { return kColour; });
  const Image framed = Image::FromBitmap(frame);
  const std::pair<int, int> sizes[] = {{1, 1},     {5, 3},   {30, 20},  {151, 102},
                                       {299, 205}, {640, 9}, {455, 307}};
  for (InterpolationMode mode : kModes) {
    for (const auto& [w, h] : sizes) {
      for (const Image* source : {&image, &framed}) {
        const Bitmap out = Draw(*source, mode, w, h, 0);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            wrong += PixelAt(out, x, y) != kColour;
          }
        }
        EXPECT_EQ(wrong, 0) << ModeName(mode) << " " << w << "x" << h;
      }
    }
  }
}

Bitmap Checkerboard(int w, int h) {
  return MakeBitmap(w, h, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
}

int WorstDistanceFromGrey(const Bitmap& out) {
  int worst = 0;
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(2 * Channel(PixelAt(out, x, y), shift) - 255));
      }
    }
  }
  return (worst + 1) / 2;
}

// Fine detail averages instead of aliasing when reduced by 6 or about 6;
// the edge pixels, where the repeated border breaks the pattern, stray most.
TEST(SurfaceQuality, HighQualityReductionAveragesAOnePixelCheckerboard) {
  const Bitmap board = Checkerboard(288, 246);
  const std::vector<std::uint8_t> bmp =
      MakeBmp32(288, 246, [&](int x, int y) { return PixelAt(board, x, y); });
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  const Image framed = Image::FromBitmap(board);
  for (InterpolationMode mode : kHighModes) {
    for (const auto& [w, h] : {std::pair{48, 41}, {47, 40}, {100, 85}}) {
      EXPECT_LE(WorstDistanceFromGrey(Draw(image, mode, w, h)), 4)
          << ModeName(mode) << " bmp " << w;
      EXPECT_LE(WorstDistanceFromGrey(Draw(framed, mode, w, h)), 4)
          << ModeName(mode) << " bitmap " << w;
    }
  }
}

// The default mode samples without a prefilter: reduced by 5 it picks single
// pixels of the checkerboard.
TEST(SurfaceQuality, DefaultReductionMayAlias) {
  const Bitmap board = Checkerboard(240, 240);
  const Image framed = Image::FromBitmap(board);
  EXPECT_GT(WorstDistanceFromGrey(Draw(framed, InterpolationMode::kDefault, 48, 48)), 100);
}

// A step from one grey to another, enlarged 8 times: the profile rises
// without dips or halos, through many levels, in small steps.
TEST(SurfaceQuality, HighQualityEnlargedStepIsSmoothAndMonotone) {
  constexpr int kLow = 40;
  constexpr int kHigh = 220;
  const auto grey = [](int v) { return 0xFF000000u | v * 0x010101u; };
  const auto bmp =
      MakeBmp32(8, 6, [&](int x, int y) { return grey(x + y / 3 >= 4 ? kHigh : kLow); });
  const Image image = Image::FromBmp32(bmp.data(), bmp.size());
  const Bitmap out = Draw(image, InterpolationMode::kHighQuality, 64, 48);
  for (int y = 0; y < 48; ++y) {
    std::set<int> levels;
    int previous = kLow;
    for (int x = 0; x < 64; ++x) {
      const int v = Channel(PixelAt(out, x, y), 8);
      ASSERT_GE(v, previous) << "dip at " << x << "," << y;
      ASSERT_LE(v - previous, (kHigh - kLow) / 4) << "jump at " << x << "," << y;
      ASSERT_LE(v, kHigh);
      levels.insert(v);
      previous = v;
    }
    EXPECT_GE(levels.size(), 6u) << "row " << y;
  }
  for (int x = 0; x < 64; ++x) {  // down a column the edge moves left: values only rise
    for (int y = 1; y < 48; ++y) {
      ASSERT_GE(Channel(PixelAt(out, x, y), 8), Channel(PixelAt(out, x, y - 1), 8))
          << x << "," << y;
    }
  }
}

// The export's case: a frame transparent where the picture left it
// uncovered, its hidden colour white, reduced over opaque black. Uncovered
// blocks come out exactly black, covered ones exactly their colour, and the
// hidden white lends nothing to the pixels along the border.
TEST(SurfaceQuality, TransparentPixelsLendNoColour) {
  constexpr std::uint32_t kRed = 0xFFC00000;
  for (int divisor : {1, 2, 3, 6}) {
    const Bitmap frame = MakeBitmap(72, 36, [](int x, int) { return x < 36 ? kRed : 0x00FFFFFFu; });
    const Image framed = Image::FromBitmap(frame);
    for (InterpolationMode mode : kModes) {
      const Bitmap out = Draw(framed, mode, 72 / divisor, 36 / divisor);
      for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
          const std::uint32_t p = PixelAt(out, x, y);
          const std::string where =
              ModeName(mode) + " /" + std::to_string(divisor) + " at " + std::to_string(x);
          ASSERT_EQ(p >> 24, 0xFFu) << where;
          ASSERT_EQ(Channel(p, 0), 0) << where;  // no blue, no green: nothing of the white
          ASSERT_EQ(Channel(p, 8), 0) << where;
          if ((x + 3) * divisor <= 36) {
            ASSERT_EQ(p, kRed) << where;
          }
          if ((x - 3) * divisor >= 36) {
            ASSERT_EQ(p, 0xFF000000u) << where;
          }
        }
      }
    }
  }
}

// Half-transparent pixels over opaque black give their colour times alpha.
TEST(SurfaceQuality, PartialAlphaBlendsOverWhatLiesBeneath) {
  const Bitmap frame = MakeBitmap(12, 12, [](int, int) { return 0x80FF6420u; });
  const Image framed = Image::FromBitmap(frame);
  for (InterpolationMode mode : kModes) {
    const Bitmap overBlack = Draw(framed, mode, 4, 4);
    const Bitmap overNothing = Draw(framed, mode, 4, 4, 0);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(PixelAt(overBlack, x, y), 0xFF803210u) << ModeName(mode);
        const std::uint32_t alone = PixelAt(overNothing, x, y);
        EXPECT_EQ(alone >> 24, 0x80u);
        EXPECT_NEAR(Channel(alone, 16), 0xFF, 1);
        EXPECT_NEAR(Channel(alone, 8), 0x64, 1);
        EXPECT_NEAR(Channel(alone, 0), 0x20, 1);
      }
    }
  }
}

}  // namespace
}  // namespace visage::raster
