// What an image keeps between draws changes no pixel and stays within the
// image's own size.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"
#include "tests/raster/raster_fixtures.h"

namespace visage::raster {
namespace {

using testing::MakeBmp32;

struct Step {
  InterpolationMode mode;
  float zoom;
  int x;
  int y;
  int viewW;
  int viewH;
};

Bitmap DrawStep(const Image& image, const Step& s) {
  Bitmap target(s.viewW, s.viewH);
  Surface surface(target);
  surface.Clear(0xFFFFFFFF);
  surface.SetInterpolationMode(s.mode);
  const int w = static_cast<int>(static_cast<float>(image.width()) * s.zoom);
  const int h = static_cast<int>(static_cast<float>(image.height()) * s.zoom);
  surface.DrawImage(image, s.x, s.y, w, h);
  return target;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.byteSize() == b.byteSize() &&
         std::equal(a.pixels(), a.pixels() + a.byteSize(), b.pixels());
}

// A session of drags, zooms, mode changes and frame changes drawn with one
// image equals every step drawn with a fresh image.
TEST(SurfaceCache, CachedDrawsEqualFreshDraws) {
  std::mt19937 noise(7);
  const auto bmp =
      MakeBmp32(157, 119, [&](int, int) { return static_cast<std::uint32_t>(noise()); });
  const Image kept = Image::FromBmp32(bmp.data(), bmp.size());
  std::vector<Step> steps;
  std::mt19937 walk(11);
  std::uniform_int_distribution<int> move(-9, 9);
  const InterpolationMode modes[] = {InterpolationMode::kHighQuality, InterpolationMode::kDefault,
                                     InterpolationMode::kHighQualityBilinear};
  const float zooms[] = {1.0f, 0.97f, 0.5f, 0.1f, 0.13f, 0.3f, 1.5f, 4.0f, 4.03f, 0.26f};
  int x = 0;
  int y = 0;
  for (InterpolationMode mode : modes) {
    for (float zoom : zooms) {
      for (int drag = 0; drag < 5; ++drag) {
        steps.push_back({mode, zoom, x, y, 48, 40});
        x += move(walk);
        y += move(walk);
      }
      steps.push_back({mode, zoom, x, y, 42, 60});        // the next kind's frame
      steps.push_back({mode, zoom, x + 200, y, 48, 40});  // dragged out of view and back
      steps.push_back({mode, zoom, x, y, 48, 40});
    }
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Image fresh = Image::FromBmp32(bmp.data(), bmp.size());
    const Bitmap cached = DrawStep(kept, steps[i]);
    const Bitmap again = DrawStep(kept, steps[i]);
    ASSERT_TRUE(SamePixels(cached, DrawStep(fresh, steps[i])))
        << "step " << i << " zoom " << steps[i].zoom;
    ASSERT_TRUE(SamePixels(cached, again)) << "step " << i;
    ASSERT_LE(kept.cacheBytes(), bmp.size() - 54) << "step " << i;
  }
}

// Images too small to keep a whole frame's worth still draw the same pixels.
TEST(SurfaceCache, TinyImagesDrawTheSameWithoutRoomToKeep) {
  const auto bmp =
      MakeBmp32(3, 2, [](int x, int y) { return 0xFF000000u | (x * 80) << 8 | y * 200; });
  const Image kept = Image::FromBmp32(bmp.data(), bmp.size());
  for (float zoom : {7.0f, 0.5f, 20.0f}) {
    for (int x : {0, -5, 3}) {
      const Step step{InterpolationMode::kHighQuality, zoom, x, 1, 30, 20};
      const Image fresh = Image::FromBmp32(bmp.data(), bmp.size());
      EXPECT_TRUE(SamePixels(DrawStep(kept, step), DrawStep(fresh, step))) << zoom << " " << x;
      EXPECT_LE(kept.cacheBytes(), 24u);
    }
  }
}

}  // namespace
}  // namespace visage::raster
