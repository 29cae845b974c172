#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/filter_weights.h"

namespace visage::raster {

// A plane of 4-byte pixels (blue, green, red, alpha) as the resampler reads it.
struct SourcePlane {
  const std::uint8_t* pixels = nullptr;
  std::size_t stride = 0;
  int width = 0;
  int height = 0;
  bool straightAlpha = false;  // colour is multiplied by alpha as it is read
  bool opaque = false;         // the fourth byte plays no part: results get alpha 255
  // Blue, green and red are equal in every pixel: only green is resampled,
  // and its result is written to all three.
  bool gray = false;
  std::uint8_t grayByte = 1;  // where a gray pixel's value lies: green, or the fourth byte
};

// Entries [x0, x1) of `columns` by [y0, y1) of `rows`, resampled from `source`
// into `out` as premultiplied pixels, `outStride` bytes between rows. Each
// pixel depends only on its own scaled index, never on the rectangle asked
// for, so pieces computed at different times fit together exactly. Runs on
// the worker threads when the rectangle is big enough to pay for them.
void ResampleRect(const SourcePlane& source, const AxisWeights& columns, const AxisWeights& rows,
                  int x0, int x1, int y0, int y1, std::uint8_t* out, std::size_t outStride);

// Test seam: while `without` holds, the resampler keeps to SSE2 on a
// processor that has AVX2.
void ResampleWithoutAvx2ForTesting(bool without);

}  // namespace visage::raster
