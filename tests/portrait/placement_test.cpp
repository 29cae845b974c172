// Each kind's placement, scale, interpolation and alpha rule, checked at
// pixels predicted from the placement alone.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "imaging/masks.h"
#include "imaging/source_bmp.h"
#include "portrait/crop_geometry.h"
#include "portrait/export_pipeline.h"
#include "portrait/portrait_kinds.h"
#include "raster/bitmap.h"
#include "raster/image.h"
#include "tests/portrait/test_bmp.h"

namespace visage::testing {
namespace {

// A decoded source and its two images.
struct DecodedSource {
  ByteBuffer color, alpha;
  raster::Image colorImage, alphaImage;
  bool opaque = false;

  explicit DecodedSource(const std::vector<std::uint8_t>& bmp) {
    std::int32_t colorSize = 0, alphaSize = 0;
    EXPECT_EQ(DecodeSourceBmp(bmp, color, colorSize, alpha, alphaSize), BmpLoadResult::kLoaded);
    colorImage = raster::Image::FromBmp32(color.data(), color.size());
    alphaImage = raster::Image::FromBmp32(alpha.data(), alpha.size());
    opaque = IsOpaqueBmp32({color.data(), color.size()});
  }
  PortraitSource View() const { return {colorImage, alphaImage, opaque}; }
};

// 120 x 80, wider than high, four quadrants of distinct colours and alphas.
constexpr int kWidth = 120, kHeight = 80;
const Bgra kQuadrants[4] = {
    {0, 0, 230, 255}, {0, 210, 0, 170}, {220, 0, 0, 90}, {40, 200, 220, 30}};
Bgra Quadrant(int x, int y) { return kQuadrants[(y >= kHeight / 2) * 2 + (x >= kWidth / 2)]; }

// A different offset on each axis, a different scale for each kind.
const Placements kPlacements = {
    Placement{40, 130, 1.5f}, {100, 20, 2.5f}, {150, 30, 1.25f}, {20, 90, 1.75f}, {30, 60, 2.0f}};

Bgra CanvasPixel(const raster::Bitmap& canvas, int x, int y) {
  const std::uint8_t* p = canvas.pixels() + y * canvas.stride() + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

class PlacementTest : public ::testing::Test {
 protected:
  const KindMasks m_masks = FindMasks(BuiltInMaskResources(), nullptr);
  int Mask(int kind, int x, int y) const {
    return m_masks[kind][3 * (y * StandardKinds()[kind].outWidth + x)];
  }
};

// Each kind shows the source at its own placement and scale, in output pixels
// frame / divisor: quadrant colours at the quadrant centres and near the
// corners, nothing just beyond each edge; alpha by the kind's rule.
TEST_F(PlacementTest, EachKindShowsItsOwnPlacementWithItsAlphaRule) {
  const DecodedSource source(MakeBmp(kWidth, kHeight, 32, Quadrant));
  ASSERT_FALSE(source.opaque);
  raster::Bitmap canvas;
  for (int i = 0; i < kKindCount; ++i) {
    SCOPED_TRACE(::testing::Message() << "kind " << 32 + i);
    const PortraitKind& kind = StandardKinds()[i];
    const Placement& p = kPlacements[i];
    ASSERT_FALSE(RenderKindCanvas(source.View(), StandardKinds(), m_masks, i, p, canvas));
    const bool timesSource = i == 0 || i == 1 || i == 3;
    const double d = kind.divisor;
    const double left = p.x / d, top = p.y / d;
    const double right = (p.x + DrawnSize(kWidth, p.scale)) / d;
    const double bottom = (p.y + DrawnSize(kHeight, p.scale)) / d;
    auto expectPicture = [&](double fx, double fy, int q) {
      const int x = static_cast<int>(fx), y = static_cast<int>(fy);
      SCOPED_TRACE(::testing::Message() << "quadrant " << q << " at " << x << "," << y);
      const Bgra got = CanvasPixel(canvas, x, y), want = kQuadrants[q];
      EXPECT_NEAR(got.b, want.b, 6);
      EXPECT_NEAR(got.g, want.g, 6);
      EXPECT_NEAR(got.r, want.r, 6);
      const int alpha = timesSource ? Mask(i, x, y) * want.a / 255 : Mask(i, x, y);
      EXPECT_NEAR(got.a, alpha, 8);  // the alpha path rings a little at the edges
    };
    const double midX = (left + right) / 2, midY = (top + bottom) / 2;
    for (int q = 0; q < 4; ++q) {
      const bool east = q % 2 == 1, south = q >= 2;
      expectPicture(east ? (midX + right) / 2 : (left + midX) / 2,
                    south ? (midY + bottom) / 2 : (top + midY) / 2, q);
      expectPicture(east ? right - 1.5 : left + 1.5, south ? bottom - 1.5 : top + 1.5, q);
    }
    for (const auto& [x, y] :
         {std::pair{left - 2, midY}, {right + 1.5, midY}, {midX, top - 2}, {midX, bottom + 1.5}}) {
      SCOPED_TRACE(::testing::Message() << "outside at " << int(x) << "," << int(y));
      const Bgra got = CanvasPixel(canvas, static_cast<int>(x), static_cast<int>(y));
      EXPECT_EQ(got.b + got.g + got.r, 0);
      if (timesSource) {
        EXPECT_EQ(got.a, 0);
      }
    }
  }
}

// Fine detail, partly transparent, seeded.
Bgra Noise(int x, int y) {
  std::minstd_rand random(static_cast<unsigned>(y * 1000 + x + 1));
  return {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
          static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random() | 0x0F)};
}

// The colour path follows the kind's mode in the table; a reduction and an
// enlargement between them tell the three modes apart.
TEST_F(PlacementTest, ColorPathUsesTheKindsInterpolationMode) {
  using raster::InterpolationMode;
  const DecodedSource source(MakeBmp(61, 47, 32, Noise));
  const InterpolationMode expected[kKindCount] = {
      InterpolationMode::kDefault, InterpolationMode::kDefault, InterpolationMode::kDefault,
      InterpolationMode::kHighQualityBilinear, InterpolationMode::kHighQualityBilinear};
  const InterpolationMode modes[] = {InterpolationMode::kDefault, InterpolationMode::kHighQuality,
                                     InterpolationMode::kHighQualityBilinear};
  const Placement placements[] = {{-7, 5, 0.43f}, {3, -11, 2.6f}};
  raster::Bitmap standard, other;
  for (int i = 0; i < kKindCount; ++i) {
    SCOPED_TRACE(::testing::Message() << "kind " << 32 + i);
    for (InterpolationMode mode : modes) {
      KindsTable kinds = StandardKinds();
      kinds[i].colorMode = mode;
      bool same = true;
      for (const Placement& p : placements) {
        ASSERT_FALSE(RenderKindCanvas(source.View(), StandardKinds(), m_masks, i, p, standard));
        ASSERT_FALSE(RenderKindCanvas(source.View(), kinds, m_masks, i, p, other));
        same = same && std::memcmp(standard.pixels(), other.pixels(), standard.byteSize()) == 0;
      }
      EXPECT_EQ(same, mode == expected[i]) << "mode " << static_cast<int>(mode);
    }
  }
}

// The alpha path resamples the source's alpha, as gray, in high quality: the
// same as the colour path in that mode draws the alpha image.
TEST_F(PlacementTest, AlphaPathResamplesTheSourcesAlphaInHighQuality) {
  const DecodedSource source(MakeBmp(61, 47, 32, Noise));
  KindsTable grayKinds = StandardKinds();
  for (PortraitKind& kind : grayKinds) kind.colorMode = raster::InterpolationMode::kHighQuality;
  const PortraitSource alphaAsColor{source.alphaImage, source.alphaImage, false};
  raster::Bitmap canvas, gray;
  for (int i : {0, 1, 3}) {
    SCOPED_TRACE(::testing::Message() << "kind " << 32 + i);
    for (const Placement& p : {Placement{-7, 5, 0.43f}, Placement{3, -11, 2.6f}}) {
      ASSERT_FALSE(RenderKindCanvas(source.View(), StandardKinds(), m_masks, i, p, canvas));
      ASSERT_FALSE(RenderKindCanvas(alphaAsColor, grayKinds, m_masks, i, p, gray));
      int mismatches = 0;
      for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
          const int want = Mask(i, x, y) * CanvasPixel(gray, x, y).g / 255;
          mismatches += CanvasPixel(canvas, x, y).a != want;
        }
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

}  // namespace
}  // namespace visage::testing
