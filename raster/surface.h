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

// Smoothing concerns the edges of shapes. Images here are only drawn into
// rectangles whose covered pixels are whole (see DrawImage), so it changes
// nothing they draw; it is kept so callers can state it.
enum class SmoothingMode { kNone, kAntiAlias };

// A drawing surface on a bitmap. Draws blend source over surface and clip at
// the surface's edges; rectangles may lie partly or wholly outside it. The
// bitmap must outlive the surface. Each drawing call returns false when the
// memory it needs cannot be had; the bitmap then keeps what was drawn so far.
class Surface {
 public:
  explicit Surface(Bitmap& target) : m_target(target) {}

  // Every pixel becomes `argb` (0xAARRGGBB), alpha included.
  bool Clear(std::uint32_t argb);
  // Sets the pixels of an integer rectangle, clipped to the surface, to one
  // colour (no blending). For an opaque colour this gives what drawing a flat
  // opaque image into the same rectangle gives.
  bool FillRect(std::uint32_t argb, int x, int y, int width, int height);
  void SetInterpolationMode(InterpolationMode mode) { m_interpolation = mode; }
  void SetSmoothingMode(SmoothingMode mode) { m_smoothing = mode; }
  InterpolationMode interpolationMode() const { return m_interpolation; }
  SmoothingMode smoothingMode() const { return m_smoothing; }

  // The whole image stretched onto the whole rectangle. A pixel is drawn when
  // its centre lies inside the rectangle, so an integer rectangle covers
  // exactly its own pixels, fully. Each drawn pixel samples the image at its
  // centre's position, the image's edge pixels repeating beyond its border.
  // A rectangle of zero or negative size, or one beyond +-2^32, draws nothing.
  bool DrawImage(const Image& image, int x, int y, int width, int height);
  bool DrawImage(const Image& image, float x, float y, float width, float height);
  // The image at its own size, its top-left corner at x, y.
  bool DrawImageUnscaled(const Image& image, int x, int y);

 private:
  bool DrawPlaced(const Image& image, double x, double y, double width, double height);

  Bitmap& m_target;
  InterpolationMode m_interpolation = InterpolationMode::kDefault;
  SmoothingMode m_smoothing = SmoothingMode::kNone;
};

}  // namespace visage::raster
