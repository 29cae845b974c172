#include "photos/png_writer.h"

#include <gtest/gtest.h>

#include "photos/source_photo.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage::testing {
namespace {

// Rows given one at a time read back as the same pixels, every pixel its own
// colour, so a swapped channel, row or column shows.
TEST(PngEncoder, RowsReadBackAsGiven) {
  constexpr int kWidth = 7, kHeight = 5;
  PngEncoder encoder(kWidth, kHeight);
  const auto colour = [](int x, int y, int c) {
    return static_cast<std::uint8_t>(x * 31 + y * 7 + c * 90);
  };
  for (int y = 0; y < kHeight; ++y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) row.push_back(colour(x, y, c));
    ASSERT_TRUE(encoder.AddRow(row.data())) << encoder.error();
  }
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(encoder.Finish(png)) << encoder.error();
  ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  const PhotoOutcome outcome = DecodeSourcePhoto(png, color, colorSize, alpha, alphaSize);
  ASSERT_EQ(outcome.result, PhotoLoadResult::kLoaded) << outcome.reason;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(PixelAt(color.data(), kWidth, x, y),
                (Pixel{colour(x, y, 2), colour(x, y, 1), colour(x, y, 0), 255}))
          << x << "," << y;
}

TEST(PngEncoder, RowsMissingOrTooManyAreRefused) {
  const std::uint8_t row[9] = {};
  PngEncoder shortOne(3, 2);
  ASSERT_TRUE(shortOne.AddRow(row));
  std::vector<std::uint8_t> png;
  EXPECT_FALSE(shortOne.Finish(png));
  EXPECT_EQ(shortOne.error(), "only 1 of 2 rows given");
  EXPECT_TRUE(png.empty());
  PngEncoder full(3, 1);
  ASSERT_TRUE(full.AddRow(row));
  EXPECT_FALSE(full.AddRow(row));
  PngEncoder empty(0, 1);
  EXPECT_FALSE(empty.AddRow(row));
  EXPECT_FALSE(empty.error().empty()) << "libpng's own refusal of a width of 0";
}

}  // namespace
}  // namespace visage::testing
