#pragma once

#include <cstdint>

namespace visage::raster {

class Bitmap;
class Image;

enum class InterpolationMode {
  kDefault,              // the library default: plain bilinear, may alias on reduction
  kHighQuality,          // prefiltered reduction, bicubic enlargement
  kHighQualityBilinear,  // prefiltered reduction, bilinear enlargement
};

enum class SmoothingMode { kNone, kAntiAlias };

// A drawing surface on a bitmap. Draws blend source over surface and clip at
// the surface's edges; rectangles may lie partly or wholly outside it.
class Surface {
 public:
  explicit Surface(Bitmap& target) : m_target(target) {}

  void Clear(std::uint32_t argb);
  void SetInterpolationMode(InterpolationMode mode) { m_interpolation = mode; }
  void SetSmoothingMode(SmoothingMode mode) { m_smoothing = mode; }

  // The whole image stretched onto the whole rectangle.
  void DrawImage(Image& image, int x, int y, int width, int height);
  void DrawImage(Image& image, float x, float y, float width, float height);
  // The image at its own size, its top-left corner at x, y.
  void DrawImageUnscaled(Image& image, int x, int y);

 private:
  Bitmap& m_target;
  InterpolationMode m_interpolation = InterpolationMode::kDefault;
  SmoothingMode m_smoothing = SmoothingMode::kNone;
};

}  // namespace visage::raster
