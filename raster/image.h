#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace visage::raster {

class Bitmap;
struct ImageCache;

// A picture to draw. It does not own its pixels: the bytes it was made from
// must outlive it. It keeps, invisibly to callers, what can be reused between
// draws (scaled copies), so it is movable but not copyable.
class Image {
 public:
  Image();
  ~Image();
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;

  // An in-memory 32-bit top-down BMP (54-byte header, then 4 * W * H bytes),
  // drawn as an opaque picture: the fourth byte of each pixel plays no part.
  // Bytes that do not hold such a BMP give an empty image, which draws nothing.
  static Image FromBmp32(const std::uint8_t* bmp, std::size_t size);

  // A bitmap's pixels with their alpha, as a source for drawing.
  static Image FromBitmap(const Bitmap& bitmap);

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool empty() const { return m_width <= 0 || m_height <= 0; }

 private:
  friend class Surface;
  const std::uint8_t* m_pixels = nullptr;  // top-down, stride 4 * width
  int m_width = 0;
  int m_height = 0;
  bool m_opaque = false;
  std::unique_ptr<ImageCache> m_cache;
};

}  // namespace visage::raster
