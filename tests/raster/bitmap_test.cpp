/*
 * Checks how a bitmap allocates, clears, copies and gives up its pixels: new and reset ones are
 * zeroed, unusable sizes give an empty one, and a copy has memory of its own.
 */
#include "raster/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace visage::raster {
namespace {

bool AllZero(const Bitmap& bitmap) {
  return std::all_of(bitmap.pixels(), bitmap.pixels() + bitmap.byteSize(),
                     [](std::uint8_t b) { return b == 0; });
}

TEST(Bitmap, NewIsAllZeroWithContiguousRows) {
  for (const auto& [w, h] : {std::pair{1, 1}, {3, 5}, {480, 480}, {600, 422}}) {
    const Bitmap bitmap(w, h);
    ASSERT_EQ(bitmap.width(), w);
    ASSERT_EQ(bitmap.height(), h);
    EXPECT_EQ(bitmap.stride(), static_cast<std::size_t>(w) * 4);
    EXPECT_TRUE(AllZero(bitmap)) << w << "x" << h;
  }
}

TEST(Bitmap, UnusableSizesGiveAnEmptyBitmap) {
  // Zero, negative and oversized dimensions; the last pair asks for 2^58 pixels, far past what an
  // int product can hold.
  for (const auto& [w, h] :
       {std::pair{0, 5}, {5, 0}, {-1, 4}, {4, -3}, {INT_MAX, 2}, {1 << 29, 1 << 29}}) {
    Bitmap bitmap(w, h);
    EXPECT_TRUE(bitmap.empty()) << w << "x" << h;
    EXPECT_EQ(bitmap.byteSize(), 0u);
    EXPECT_FALSE(bitmap.Reset(w, h));
    EXPECT_TRUE(bitmap.empty());
  }
}

TEST(Bitmap, ResetClearsAndKeepsItsMemory) {
  Bitmap bitmap(64, 64);
  // Leftover 0xAB bytes would show if Reset did not clear. The smaller size needs 6144 of the
  // 16384 bytes held, so the pointer must stay the same; it is not compared after growing to 640 x
  // 640.
  std::fill(bitmap.pixels(), bitmap.pixels() + bitmap.byteSize(), std::uint8_t{0xAB});
  const std::uint8_t* before = bitmap.pixels();
  ASSERT_TRUE(bitmap.Reset(32, 48));
  EXPECT_EQ(bitmap.pixels(), before);
  EXPECT_EQ(bitmap.width(), 32);
  EXPECT_EQ(bitmap.height(), 48);
  EXPECT_TRUE(AllZero(bitmap));
  ASSERT_TRUE(bitmap.Reset(640, 640));
  EXPECT_TRUE(AllZero(bitmap));
}

TEST(Bitmap, CopiesAreDeepAndMovesLeaveEmpty) {
  Bitmap a(7, 3);
  a.pixels()[5] = 9;
  Bitmap b = a;
  b.pixels()[5] = 1;
  EXPECT_EQ(a.pixels()[5], 9);
  Bitmap c = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(c.pixels()[5], 9);
  // Assigns over a bitmap that already holds pixels.
  b = c;
  EXPECT_EQ(b.pixels()[5], 9);
}

}  // namespace
}  // namespace visage::raster
