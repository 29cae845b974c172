#include <gtest/gtest.h>

#include "face_pictures.h"

namespace visage::placing {
namespace {

using testing::Picture;

// Left of `split` dark blue-green, right of it light, over `width` x `height`.
Picture Split(int width, int height, int split) {
  Picture picture{width, height, std::vector<std::uint8_t>(4 * std::size_t(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = picture.At(x, y);
      const bool light = x >= split;
      p[0] = light ? 250 : 40;  // blue
      p[1] = light ? 240 : 60;  // green
      p[2] = light ? 230 : 20;  // red
      p[3] = 255;
    }
  return picture;
}

// Luma of the two colours: (29 b + 150 g + 77 r + 128) / 256.
constexpr int kDark = (29 * 40 + 150 * 60 + 77 * 20 + 128) / 256;
constexpr int kLight = (29 * 250 + 150 * 240 + 77 * 230 + 128) / 256;

TEST(GrayCopy, SizesAndBoxMeans) {
  struct Case {
    int width, height, split;
    int copyWidth, copyHeight;
    int darkUpTo, lightFrom;  // copy columns that must be pure
  };
  const Case cases[] = {
      {300, 200, 100, 300, 200, 99, 100},      // small: kept 1:1
      {1600, 1200, 800, 800, 600, 399, 400},   // factor 2
      {6000, 4000, 1500, 800, 533, 199, 200},  // factor 7.5, split on a box edge
      {1000, 9000, 500, 89, 800, 43, 45},      // tall: factor 11.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const Picture picture = Split(c.width, c.height, c.split);
    const GrayCopy copy = MakeGrayCopy(picture.View(), 800);
    ASSERT_EQ(copy.width, c.copyWidth);
    ASSERT_EQ(copy.height, c.copyHeight);
    EXPECT_DOUBLE_EQ(copy.factor, std::max(1.0, std::max(c.width, c.height) / 800.0));
    for (const int y : {0, copy.height / 2, copy.height - 1}) {
      const std::uint8_t* row = copy.pixels.data() + std::size_t(y) * copy.width;
      EXPECT_EQ(row[0], kDark);
      EXPECT_EQ(row[c.darkUpTo], kDark);
      EXPECT_EQ(row[c.lightFrom], kLight);
      EXPECT_EQ(row[copy.width - 1], kLight);
    }
  }
}

TEST(GrayCopy, PixelsOfAnInMemoryBmp) {
  std::vector<std::uint8_t> bmp(54 + 4 * 3 * 2);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[18] = 3;                                         // width 3
  bmp[22] = 0xFE, bmp[23] = bmp[24] = bmp[25] = 0xFF;  // height -2: top-down
  bmp[28] = 32;
  const SourcePixels pixels = PixelsOfBmp32(bmp);
  EXPECT_EQ(pixels.width, 3);
  EXPECT_EQ(pixels.height, 2);
  EXPECT_EQ(pixels.bgra, bmp.data() + 54);
  bmp.pop_back();  // pixel data one byte short
  EXPECT_EQ(PixelsOfBmp32(bmp).width, 0);
}

}  // namespace
}  // namespace visage::placing
