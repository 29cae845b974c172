#include "tests/photos/decoded_photo.h"

#include <algorithm>
#include <cstring>

namespace visage::testing {
namespace {

void MeasureShown(Decoded& d) {
  if (d.outcome.result != PhotoLoadResult::kLoaded) return;
  d.width = static_cast<int>(GetU32(d.color.data() + 18));
  d.height = -static_cast<std::int32_t>(GetU32(d.color.data() + 22));
}

}  // namespace

Decoded Decode(const Bytes& file) {
  Decoded d;
  d.outcome = DecodeSourcePhoto(file, d.color, d.colorSize, d.alpha, d.alphaSize);
  MeasureShown(d);
  return d;
}

Decoded Load(const std::filesystem::path& path) {
  Decoded d;
  d.outcome = LoadSourcePhoto(path, d.color, d.colorSize, d.alpha, d.alphaSize);
  MeasureShown(d);
  return d;
}

void ExpectWellFormed(const Decoded& d, int width, int height) {
  ASSERT_EQ(d.outcome.result, PhotoLoadResult::kLoaded) << d.outcome.reason;
  ASSERT_EQ(d.width, width);
  ASSERT_EQ(d.height, height);
  const std::int32_t size = 54 + 4 * width * height;
  ASSERT_EQ(d.colorSize, size);
  ASSERT_EQ(d.alphaSize, size);
  ASSERT_EQ(d.color.size(), static_cast<std::size_t>(size));
  ASSERT_EQ(GetU32(d.alpha.data() + 2), static_cast<std::uint32_t>(size));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t a = d.At(x, y).a;
      ASSERT_EQ(d.AlphaAt(x, y), (Pixel{a, a, a, a})) << x << "," << y;
    }
  }
}

void ExpectSameImages(const Decoded& a, const Decoded& b) {
  ASSERT_EQ(a.outcome.result, b.outcome.result) << a.outcome.reason << " / " << b.outcome.reason;
  ASSERT_EQ(a.color.size(), b.color.size());
  ASSERT_EQ(a.alpha.size(), b.alpha.size());
  EXPECT_EQ(0, std::memcmp(a.color.data(), b.color.data(), a.color.size()));
  EXPECT_EQ(0, std::memcmp(a.alpha.data(), b.alpha.data(), a.alpha.size()));
}

Bytes QuadrantPixels(int width, int height, bool bgra) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool right = 2 * x >= width, bottom = 2 * y >= height;
      std::uint8_t r = 0, g = 0, b = 0;
      if (!right && !bottom) r = 255;
      if (right && !bottom) g = 255;
      if (!right && bottom) b = 255;
      if (right && bottom) r = g = b = 255;
      if (bgra)
        pixels.insert(pixels.end(), {b, g, r, 255});
      else
        pixels.insert(pixels.end(), {r, g, b, 255});
    }
  }
  return pixels;
}

Colour Classify(Pixel p) {
  const auto high = [](std::uint8_t v) { return v > 200; };
  EXPECT_EQ(p.a, 255);
  if (high(p.r) && high(p.g) && high(p.b)) return kWhite;
  if (high(p.r) && p.g < 50 && p.b < 50) return kRed;
  if (high(p.g) && p.r < 50 && p.b < 50) return kGreen;
  if (high(p.b) && p.r < 50 && p.g < 50) return kBlue;
  ADD_FAILURE() << "unexpected colour " << int(p.b) << "," << int(p.g) << "," << int(p.r);
  return kRed;
}

std::array<Colour, 4> ShownQuadrants(const Decoded& d) {
  const int w = d.width, h = d.height;
  return {Classify(d.At(w / 4, h / 4)), Classify(d.At(3 * w / 4, h / 4)),
          Classify(d.At(w / 4, 3 * h / 4)), Classify(d.At(3 * w / 4, 3 * h / 4))};
}

}  // namespace visage::testing
