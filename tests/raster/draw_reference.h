#pragma once

#include <cstdint>

#include "raster/bitmap.h"
#include "raster/surface.h"

namespace visage::raster::testing {

// A picture as the reference reads it: 4-byte pixels, rows 4 * width apart.
struct ReferenceSource {
  const std::uint8_t* pixels;
  int width;
  int height;
  bool opaque;      // a BMP's image: the fourth byte plays no part
  bool keepsCache;  // an image that may use halved copies
};

// The drawing as defined, one destination pixel at a time in double
// precision: slow and plain, to hold the fast drawing against.
void ReferenceDraw(const ReferenceSource& source, Bitmap& target, double x, double y, double width,
                   double height, InterpolationMode mode);

}  // namespace visage::raster::testing
