#pragma once

#include "raster/bitmap.h"

namespace visage {

inline constexpr int kCropViewLeft = 40;  // the crop view's corner in the dialog's client area
inline constexpr int kCropViewTop = 80;
inline constexpr unsigned kOpaqueWhite = 0xFFFFFFFF;

// The off-screen frame the crop view is composed in, width x height and
// cleared to opaque white. One bitmap is kept and reused while the size stays.
raster::Bitmap& WhiteCropFrame(int width, int height);

}  // namespace visage
