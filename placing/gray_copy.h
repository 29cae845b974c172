#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace visage::placing {

// A picture as the decoder builds it: 32-bit pixels, bytes blue, green, red,
// alpha, rows top to bottom without padding.
struct SourcePixels {
  const std::uint8_t* bgra = nullptr;
  int width = 0;
  int height = 0;
};

// The pixels of an in-memory top-down 32-bit BMP; width 0 when `bmp` is not one.
SourcePixels PixelsOfBmp32(std::span<const std::uint8_t> bmp);

// A gray copy for the detector, `factor` source pixels to one of its pixels.
struct GrayCopy {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  double factor = 1.0;
};

// A gray copy whose long side is at most `longSide`: each pixel the mean of
// a regular grid of the source pixels it covers (all of them while the copy
// is less than half as large). Pictures already that small keep their size.
GrayCopy MakeGrayCopy(const SourcePixels& source, int longSide);

}  // namespace visage::placing
