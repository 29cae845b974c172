/*
 * Builds BMP buffers and bitmaps from a function of x and y, and reads single pixels back. Pixels
 * are written low byte first, so memory holds b, g, r, a; PixelAt copies those bytes into a native
 * integer, which gives back the same value on a little-endian machine.
 */
#include "tests/raster/raster_fixtures.h"

#include <cstring>

namespace visage::raster::testing {
namespace {

void PutInt32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

void PutPixel(std::uint8_t* p, std::uint32_t argb) { PutInt32(p, static_cast<std::int32_t>(argb)); }

}  // namespace

std::vector<std::uint8_t> MakeBmp32(int width, int height,
                                    const std::function<std::uint32_t(int, int)>& pixel) {
  const std::size_t pixelBytes =
      std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Filled with zeros, so header fields not set below, compression among them, read as 0.
  std::vector<std::uint8_t> bmp(54 + pixelBytes, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutInt32(&bmp[2], static_cast<std::int32_t>(bmp.size()));
  PutInt32(&bmp[10], 54);
  PutInt32(&bmp[14], 40);
  PutInt32(&bmp[18], width);
  // A negative height marks the rows as top-down, which lets row y start at 54 + 4 * width * y.
  PutInt32(&bmp[22], -height);
  bmp[26] = 1;
  bmp[28] = 32;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      PutPixel(&bmp[54 + (static_cast<std::size_t>(y) * width + x) * 4], pixel(x, y));
    }
  }
  return bmp;
}

Bitmap MakeBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      PutPixel(bitmap.pixels() + bitmap.stride() * y + x * 4, pixel(x, y));
    }
  }
  return bitmap;
}

// There is no bounds check: x and y must lie inside the bitmap.
std::uint32_t PixelAt(const Bitmap& bitmap, int x, int y) {
  std::uint32_t v = 0;
  std::memcpy(&v, bitmap.pixels() + bitmap.stride() * y + x * 4, 4);
  return v;
}

}  // namespace visage::raster::testing
