/*
 * Checks which inputs become an image and what size it then reports. For BMPs, a table of edits is
 * applied to a well-formed 5 x 3 buffer, and each edit but the one that changes nothing must give
 * an empty image of width 0. For bitmaps, the size must carry over and an empty bitmap must give
 * an empty image.
 */
#include "raster/image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "raster/bitmap.h"
#include "tests/raster/raster_fixtures.h"

namespace visage::raster {
namespace {

using testing::MakeBmp32;

// Writes the low byte first; the cast to unsigned lets negative values be shifted as plain bits.
void PutInt32(std::vector<std::uint8_t>& bmp, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) {
    bmp[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  }
}

struct BmpCase {
  std::string name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  bool accepted;
};

TEST(ImageFromBmp32, AcceptsOnlyTheDecodersLayout) {
  // The height at offset 22 is negative for top-down rows, so 3 there means bottom-up, -4 claims
  // one row more than the bytes hold, and INT32_MIN has no positive counterpart in 32 bits.
  const std::vector<BmpCase> cases = {
      {"as built", [](auto&) {}, true},
      {"signature", [](auto& b) { b[1] = 'A'; }, false},
      {"pixel offset", [](auto& b) { PutInt32(b, 10, 58); }, false},
      {"24 bits", [](auto& b) { b[28] = 24; }, false},
      {"compressed", [](auto& b) { b[30] = 3; }, false},
      {"bottom-up", [](auto& b) { PutInt32(b, 22, 3); }, false},
      {"zero width", [](auto& b) { PutInt32(b, 18, 0); }, false},
      {"negative width", [](auto& b) { PutInt32(b, 18, -5); }, false},
      {"lowest height", [](auto& b) { PutInt32(b, 22, INT32_MIN); }, false},
      {"taller than its bytes", [](auto& b) { PutInt32(b, 22, -4); }, false},
      {"one byte short", [](auto& b) { b.pop_back(); }, false},
      {"one byte more", [](auto& b) { b.push_back(0); }, false},
      {"header only", [](auto& b) { b.resize(54); }, false},
      {"shorter than a header", [](auto& b) { b.resize(30); }, false},
      {"huge sides",
       [](auto& b) {
         // These sides ask for 2^62 bytes, a product that wraps to zero in 32-bit arithmetic.
         PutInt32(b, 18, 1 << 30);
         PutInt32(b, 22, -(1 << 30));
       },
       false},
  };
  for (const BmpCase& c : cases) {
    // Built anew for each case, so damage does not add up.
    auto bmp = MakeBmp32(5, 3, [](int, int) { return 0xFF102030u; });
    c.damage(bmp);
    const Image image = Image::FromBmp32(bmp.data(), bmp.size());
    EXPECT_EQ(!image.empty(), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(image.width(), 5);
      EXPECT_EQ(image.height(), 3);
    } else {
      EXPECT_EQ(image.width(), 0) << c.name;
    }
  }
  EXPECT_TRUE(Image::FromBmp32(nullptr, 100).empty());
}

TEST(ImageFromBitmap, TakesTheBitmapsSize) {
  const Bitmap bitmap(9, 4);
  const Image image = Image::FromBitmap(bitmap);
  EXPECT_EQ(image.width(), 9);
  EXPECT_EQ(image.height(), 4);
  EXPECT_EQ(image.cacheBytes(), 0u);
  EXPECT_TRUE(Image::FromBitmap(Bitmap()).empty());
}

}  // namespace
}  // namespace visage::raster
