#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "imaging/byte_buffer.h"
#include "photos/source_photo.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage::testing {

// A photo decoded from memory, with its shown size and pixels at hand.
struct Decoded {
  PhotoOutcome outcome;
  ByteBuffer color, alpha;
  std::int32_t colorSize = -1, alphaSize = -1;
  int width = 0, height = 0;

  Pixel At(int x, int y) const { return PixelAt(color.data(), width, x, y); }
  Pixel AlphaAt(int x, int y) const { return PixelAt(alpha.data(), width, x, y); }
};

Decoded Decode(const Bytes& file);
Decoded Load(const std::filesystem::path& path);

// Both images are complete BMPs of the size shown, and the alpha image holds
// each colour pixel's alpha in all four bytes.
void ExpectWellFormed(const Decoded& d, int width, int height);

// Both decodes gave the same images, byte for byte.
void ExpectSameImages(const Decoded& a, const Decoded& b);

// Pictures in four flat quadrants: red, green above blue, white.
enum Colour { kRed, kGreen, kBlue, kWhite };
// width x height pixels of four bytes: B, G, R, A (or R, G, B, A), alpha 255.
Bytes QuadrantPixels(int width, int height, bool bgra);
Colour Classify(Pixel p);
// The colour at the middle of each quadrant of the shown picture: top-left,
// top-right, bottom-left, bottom-right.
std::array<Colour, 4> ShownQuadrants(const Decoded& d);

// What each EXIF orientation makes of the stored quadrants.
struct OrientationCase {
  int orientation;
  std::array<Colour, 4> shown;
};
inline constexpr OrientationCase kOrientationCases[] = {
    {1, {kRed, kGreen, kBlue, kWhite}}, {2, {kGreen, kRed, kWhite, kBlue}},
    {3, {kWhite, kBlue, kGreen, kRed}}, {4, {kBlue, kWhite, kRed, kGreen}},
    {5, {kRed, kBlue, kGreen, kWhite}}, {6, {kBlue, kRed, kWhite, kGreen}},
    {7, {kWhite, kGreen, kBlue, kRed}}, {8, {kGreen, kWhite, kRed, kBlue}},
};

}  // namespace visage::testing
