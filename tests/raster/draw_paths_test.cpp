// The resampler's faster paths give the very bytes of the plain one, whatever
// the placement, mode and alpha: a gray image in one lane against four, a
// picture's alpha drawn as gray against its alpha image, AVX2 against SSE2,
// and a one-shot image drawn straight into the target against one that keeps
// its scaled picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/resampler.h"
#include "raster/surface.h"
#include "tests/raster/raster_fixtures.h"

namespace visage::raster {
namespace {

using testing::MakeBitmap;
using testing::MakeBmp32;
using testing::PixelAt;

struct Case {
  int sourceW, sourceH;
  bool bmp;  // a BMP's opaque image, else a bitmap with its alpha
  InterpolationMode mode;
  int x, y, w, h;
  int targetW, targetH;
};

std::string Describe(const Case& c) {
  std::ostringstream out;
  out << c.sourceW << "x" << c.sourceH << (c.bmp ? " bmp" : " bitmap") << " mode "
      << static_cast<int>(c.mode) << " at " << c.x << "," << c.y << " size " << c.w << "x" << c.h
      << " on " << c.targetW << "x" << c.targetH;
  return out.str();
}

Bitmap Draw(const Image& image, const Bitmap& under, const Case& c) {
  Bitmap target = under;
  Surface surface(target);
  surface.SetInterpolationMode(c.mode);
  surface.DrawImage(image, c.x, c.y, c.w, c.h);
  return target;
}

// How a case is drawn: the source's tone, whether AVX2 may be used, and
// whether a BMP is first turned into its alpha image (each pixel's fourth
// byte spread into blue, green and red, alpha 255).
struct Path {
  ImageTone tone;
  bool avx2;
  bool alphaImage = false;
  ImageReuse reuse = ImageReuse::kRedraws;
};

std::vector<std::uint8_t> AlphaImageOf(std::vector<std::uint8_t> bmp) {
  for (std::size_t i = 54; i + 4 <= bmp.size(); i += 4) {
    bmp[i] = bmp[i + 1] = bmp[i + 2] = bmp[i + 3];
    bmp[i + 3] = 255;
  }
  return bmp;
}

// Draws case `c` of pixels made by `pixel` both ways and compares every byte.
void ExpectSameDraw(const Case& c, unsigned seed, Path plain, Path fast,
                    const std::function<std::uint32_t(std::mt19937&)>& pixel) {
  std::mt19937 rng(seed);
  const Bitmap pixels = MakeBitmap(c.sourceW, c.sourceH, [&](int, int) { return pixel(rng); });
  const auto bmp =
      MakeBmp32(c.sourceW, c.sourceH, [&](int x, int y) { return PixelAt(pixels, x, y); });
  const Bitmap under = MakeBitmap(c.targetW, c.targetH, [&](int, int) {
    return static_cast<std::uint32_t>(rng()) | (rng() % 2 == 0 ? 0xFF000000u : 0u);
  });
  const auto draw = [&](Path path) {
    ResampleWithoutAvx2ForTesting(!path.avx2);
    const auto bytes = path.alphaImage ? AlphaImageOf(bmp) : bmp;
    const Bitmap drawn =
        Draw(c.bmp ? Image::FromBmp32(bytes.data(), bytes.size(), path.tone, path.reuse)
                   : Image::FromBitmap(pixels, path.tone),
             under, c);
    ResampleWithoutAvx2ForTesting(false);
    return drawn;
  };
  const Bitmap want = draw(plain);
  const Bitmap got = draw(fast);
  for (int y = 0; y < c.targetH; ++y) {
    ASSERT_EQ(0, std::memcmp(want.pixels() + want.stride() * y, got.pixels() + got.stride() * y,
                             4 * c.targetW))
        << Describe(c) << ", seed " << seed << ", row " << y;
  }
}

// A bitmap's alpha is often 0 or 255, as in a frame, and sometimes anything.
std::uint32_t RandomAlpha(std::mt19937& rng) {
  const std::uint32_t pick = rng() % 4;
  return pick == 0 ? 0 : pick == 1 ? rng() & 0xFF : 0xFF;
}

std::uint32_t GrayPixel(std::mt19937& rng) {
  return (RandomAlpha(rng) << 24) | (rng() & 0xFF) * 0x010101u;
}

std::uint32_t ColourPixel(std::mt19937& rng) {
  return (RandomAlpha(rng) << 24) | (rng() & 0xFFFFFF);
}

using M = InterpolationMode;

// Reductions and enlargements of every kind, partly off the target, on rows
// and columns in and out of step with the four-pixel blocks.
constexpr Case kCases[] = {
    // Reductions by about 2, 3 and 6 of a frame, as for the small kinds.
    {48, 48, false, M::kHighQuality, 0, 0, 24, 24, 32, 32},
    {29, 25, false, M::kHighQuality, 0, 0, 9, 8, 16, 16},
    {37, 41, false, M::kHighQualityBilinear, 0, 0, 6, 6, 8, 8},
    // A large picture shrunk through its halvings, on many rows (threads).
    {301, 397, true, M::kHighQuality, -7, -9, 150, 197, 161, 203},
    {301, 397, true, M::kDefault, -7, -9, 150, 197, 161, 203},
    {301, 397, false, M::kHighQuality, -7, -9, 250, 330, 161, 203},
    // Enlarged, partly off the target on every side.
    {13, 11, true, M::kHighQuality, -5, -3, 40, 37, 31, 29},
    {13, 11, false, M::kHighQuality, -5, -3, 40, 37, 31, 29},
    {13, 11, false, M::kHighQualityBilinear, 3, 2, 21, 30, 27, 33},
    // One to one, partly off the target.
    {13, 11, true, M::kHighQuality, -2, 3, 13, 11, 20, 20},
    // One column, one row.
    {1, 9, false, M::kHighQuality, 0, 0, 3, 5, 4, 6},
    {9, 1, true, M::kHighQuality, 1, 1, 5, 3, 7, 5},
};

// The fixed cases, then `random` more.
void ForEachCase(int random, const std::function<void(const Case&, unsigned)>& check) {
  unsigned seed = 1;
  for (const Case& c : kCases) check(c, seed++);
  std::mt19937 rng(7);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  for (int i = 0; i < random; ++i) {
    const Case c{pick(1, 40),   pick(1, 40),   pick(0, 1) == 1, static_cast<M>(pick(0, 2)),
                 pick(-12, 12), pick(-12, 12), pick(1, 50),     pick(1, 50),
                 pick(1, 40),   pick(1, 40)};
    check(c, seed++);
  }
}

TEST(DrawPaths, GrayInOneLaneGivesTheBytesOfFourLanes) {
  ForEachCase(300, [&](const Case& c, unsigned seed) {
    if (HasFatalFailure()) return;
    ExpectSameDraw(c, seed, {ImageTone::kColour, true}, {ImageTone::kGray, true}, GrayPixel);
    ExpectSameDraw(c, seed, {ImageTone::kColour, false}, {ImageTone::kGray, false}, GrayPixel);
  });
}

TEST(DrawPaths, AlphaAsGrayGivesTheBytesOfTheAlphaImage) {
  ForEachCase(300, [&](const Case& bitmapOrBmp, unsigned seed) {
    if (HasFatalFailure()) return;
    Case c = bitmapOrBmp;
    c.bmp = true;
    ExpectSameDraw(c, seed, {ImageTone::kGray, true, true}, {ImageTone::kAlphaAsGray, true},
                   ColourPixel);
    ExpectSameDraw(c, seed, {ImageTone::kGray, false, true}, {ImageTone::kAlphaAsGray, false},
                   ColourPixel);
  });
}

TEST(DrawPaths, OneShotImagesDrawTheBytesOfKeptOnes) {
  ForEachCase(300, [&](const Case& bitmapOrBmp, unsigned seed) {
    if (HasFatalFailure()) return;
    Case c = bitmapOrBmp;
    c.bmp = true;
    ExpectSameDraw(c, seed, {ImageTone::kColour, true},
                   {ImageTone::kColour, true, false, ImageReuse::kOneShot}, ColourPixel);
  });
}

// A one-shot picture and the gray view of its alpha share their halvings, and
// are drawn on two threads at once, as an export draws them.
TEST(DrawPaths, AlphaViewOfAOneShotPictureSharesItsHalvings) {
  std::mt19937 rng(11);
  const Bitmap pixels = MakeBitmap(301, 397, [&](int, int) { return ColourPixel(rng); });
  const auto bmp = MakeBmp32(301, 397, [&](int x, int y) { return PixelAt(pixels, x, y); });
  const auto alphaBmp = AlphaImageOf(bmp);
  const Bitmap under(64, 80);
  for (const Case& c : {Case{301, 397, true, M::kHighQuality, -3, -5, 60, 79, 64, 80},
                        Case{301, 397, true, M::kHighQuality, -20, -9, 140, 185, 64, 80},
                        Case{301, 397, true, M::kHighQualityBilinear, 2, 1, 37, 48, 64, 80}}) {
    SCOPED_TRACE(Describe(c));
    const Bitmap wantColour = Draw(Image::FromBmp32(bmp.data(), bmp.size()), under, c);
    const Bitmap wantAlpha =
        Draw(Image::FromBmp32(alphaBmp.data(), alphaBmp.size(), ImageTone::kGray), under, c);
    const Image colour =
        Image::FromBmp32(bmp.data(), bmp.size(), ImageTone::kColour, ImageReuse::kOneShot);
    const Image alpha = Image::AlphaAsGrayOf(colour);
    Bitmap gotAlpha;
    std::thread beside([&] { gotAlpha = Draw(alpha, under, c); });
    const Bitmap gotColour = Draw(colour, under, c);
    beside.join();
    EXPECT_EQ(0, std::memcmp(wantColour.pixels(), gotColour.pixels(), wantColour.byteSize()));
    EXPECT_EQ(0, std::memcmp(wantAlpha.pixels(), gotAlpha.pixels(), wantAlpha.byteSize()));
  }
}

TEST(DrawPaths, Avx2GivesTheBytesOfSse2) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
  ForEachCase(300, [&](const Case& c, unsigned seed) {
    if (HasFatalFailure()) return;
    ExpectSameDraw(c, seed, {ImageTone::kColour, false}, {ImageTone::kColour, true}, ColourPixel);
  });
}

// Frames reduced as an export reduces them (by 2, 3 and 6, and shrunk), with
// straight alpha of every value: many rows and columns of the vector paths.
TEST(DrawPaths, Avx2GivesTheBytesOfSse2ForLargeStraightAlphaReductions) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
  const Case cases[] = {
      {480, 480, false, M::kHighQuality, 0, 0, 240, 240, 256, 256},
      {422, 422, false, M::kHighQualityBilinear, 0, 0, 140, 140, 256, 256},
      {288, 288, false, M::kHighQuality, 0, 0, 48, 48, 64, 64},
      {640, 350, false, M::kDefault, 3, 1, 321, 177, 512, 256},
  };
  unsigned seed = 100;
  for (const Case& c : cases) {
    ExpectSameDraw(c, seed++, {ImageTone::kColour, false}, {ImageTone::kColour, true}, ColourPixel);
    ExpectSameDraw(c, seed++, {ImageTone::kGray, false}, {ImageTone::kGray, true}, GrayPixel);
  }
}

}  // namespace
}  // namespace visage::raster
