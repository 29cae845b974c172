#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "raster/bitmap.h"

namespace visage::raster::testing {

// An in-memory 32-bit top-down BMP as the decoder builds it; `pixel(x, y)`
// gives 0xAARRGGBB.
std::vector<std::uint8_t> MakeBmp32(int width, int height,
                                    const std::function<std::uint32_t(int, int)>& pixel);

// A bitmap filled by `pixel(x, y)` (0xAARRGGBB, straight alpha).
Bitmap MakeBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& pixel);

// The pixel at x, y as 0xAARRGGBB.
std::uint32_t PixelAt(const Bitmap& bitmap, int x, int y);

inline int Channel(std::uint32_t argb, int shift) {
  return static_cast<int>((argb >> shift) & 0xFF);
}

}  // namespace visage::raster::testing
