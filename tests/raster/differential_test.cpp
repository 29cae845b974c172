// The fast drawing against the plain reference on small random cases.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"
#include "tests/raster/draw_reference.h"
#include "tests/raster/raster_fixtures.h"

namespace visage::raster {
namespace {

using testing::Channel;
using testing::MakeBitmap;
using testing::MakeBmp32;
using testing::PixelAt;

// One random draw. The rectangle is kept as floats even for whole-number cases, whose small values
// a float holds exactly.
struct Case {
  int sourceW, sourceH;
  bool bmp;  // a BMP's opaque image, else a bitmap with its alpha
  InterpolationMode mode;
  bool real;  // drawn into a real-valued rectangle
  float x, y, w, h;
};

Case RandomCase(std::mt19937& rng) {
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  // Each pick advances the generator, so adding or reordering picks changes the case that every
  // seed stands for.
  Case c{};
  c.sourceW = pick(1, 24);
  c.sourceH = pick(1, 24);
  c.bmp = pick(0, 1) == 1;
  c.mode = static_cast<InterpolationMode>(pick(0, 2));
  c.real = pick(0, 3) == 0;
  // Against the 32 x 24 target these ranges clip the picture on any side, and some miss it
  // entirely, as x = -15 with w = 1 does.
  c.x = static_cast<float>(pick(-15, 30));
  c.y = static_cast<float>(pick(-15, 25));
  c.w = static_cast<float>(pick(1, 60));
  c.h = static_cast<float>(pick(1, 60));
  if (c.real) {
    // Eighths are exact in binary, so a value such as 30.875 reaches both drawings without
    // rounding.
    c.x += static_cast<float>(pick(0, 7)) / 8;
    c.y += static_cast<float>(pick(0, 7)) / 8;
    c.w += static_cast<float>(pick(0, 7)) / 8;
    c.h += static_cast<float>(pick(0, 7)) / 8;
  }
  return c;
}

std::string Describe(unsigned seed, const Case& c) {
  std::ostringstream out;
  out << "seed " << seed << ": " << c.sourceW << "x" << c.sourceH << (c.bmp ? " bmp" : " bitmap")
      << " mode " << static_cast<int>(c.mode) << " at " << c.x << "," << c.y << " size " << c.w
      << "x" << c.h;
  return out.str();
}

// Alpha, and each colour weighted by its alpha, within `tolerance` levels.
bool Close(std::uint32_t a, std::uint32_t b, int tolerance) {
  // Weighting keeps nearly invisible pixels from failing on colour: with tolerance 2 the products
  // may differ by 510, which is 2 levels at alpha 255 but any colour at alpha 1.
  const int alphaA = Channel(a, 24);
  const int alphaB = Channel(b, 24);
  if (std::abs(alphaA - alphaB) > tolerance) return false;
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) * alphaA - Channel(b, shift) * alphaB) > tolerance * 255)
      return false;
  }
  return true;
}

// One generator yields the case, then the source, then the background, so the seed alone
// reproduces a failure.
void RunCase(unsigned seed) {
  std::mt19937 rng(seed);
  const Case c = RandomCase(rng);
  const auto noise = [&](int, int) {
    // Makes about a third of the pixels opaque and leaves the others a random alpha.
    return static_cast<std::uint32_t>(rng()) | (rng() % 3 == 0 ? 0xFF000000u : 0u);
  };
  const Bitmap pixels = MakeBitmap(c.sourceW, c.sourceH, noise);
  const auto bmp =
      MakeBmp32(c.sourceW, c.sourceH, [&](int x, int y) { return PixelAt(pixels, x, y); });
  const Image image = c.bmp ? Image::FromBmp32(bmp.data(), bmp.size()) : Image::FromBitmap(pixels);
  const Bitmap under = MakeBitmap(32, 24, noise);

  Bitmap fast = under;
  Surface surface(fast);
  surface.SetInterpolationMode(c.mode);
  if (c.real) {
    surface.DrawImage(image, c.x, c.y, c.w, c.h);
  } else {
    // The argument types select the overload; the casts lose nothing because these cases hold
    // whole numbers.
    surface.DrawImage(image, static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.w),
                      static_cast<int>(c.h));
  }
  Bitmap slow = under;
  testing::ReferenceDraw({pixels.pixels(), c.sourceW, c.sourceH, c.bmp, c.bmp}, slow, c.x, c.y, c.w,
                         c.h, c.mode);

  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t before = PixelAt(under, x, y);
      const std::uint32_t want = PixelAt(slow, x, y);
      const std::uint32_t got = PixelAt(fast, x, y);
      // Where the reference leaves the background as it was, the fast drawing gets no tolerance,
      // so a stray write just outside the picture fails.
      if (want == before) {
        ASSERT_EQ(got, before) << Describe(seed, c) << " touched " << x << "," << y;
      } else {
        ASSERT_TRUE(Close(got, want, 2)) << Describe(seed, c) << " at " << x << "," << y << std::hex
                                         << " got " << got << " want " << want;
      }
    }
  }
}

TEST(SurfaceDifferential, FastDrawMatchesTheReference) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    RunCase(seed);
    // A failed ASSERT only returns from RunCase, so the loop has to stop itself at the first bad
    // seed.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace visage::raster
