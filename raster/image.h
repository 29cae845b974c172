#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace visage::raster {

class Bitmap;
struct ImageCache;

// What an image's pixels hold. kGray promises that blue, green and red are
// equal in every pixel, so a draw may work out green alone and copy it into
// the other two; where the promise is broken, blue and red are drawn as green.
// kAlphaAsGray (for an image made from BMP bytes) draws the gray picture of
// each pixel's fourth byte instead of its colour: the alpha image of a colour
// picture that keeps its alpha there, without a copy.
enum class ImageTone { kColour, kGray, kAlphaAsGray };

// What an image made from BMP bytes keeps between draws. kRedraws (a picture
// shown and moved about) keeps its halvings and the part of the scaled
// picture last shown; kOneShot (a picture drawn a few times at different
// placements, as by an export) keeps only the halvings, and its opaque draws
// go straight into the target.
enum class ImageReuse { kRedraws, kOneShot };

// A bitmap's alpha as an image source. kOpaque promises that every alpha is
// 255, so a draw may leave it out.
enum class ImageAlpha { kStraight, kOpaque };

// A picture to draw. It does not own its pixels: the bytes it was made from
// must outlive it. An image made from BMP bytes keeps, invisibly to callers,
// what can be reused between draws (halved copies, the part of the scaled
// picture last shown), never more bytes than its own pixels take; its bytes
// must not change while it lives. It is movable but not copyable, and is
// drawn from one thread at a time.
class Image {
 public:
  Image();
  ~Image();
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;

  // An in-memory 32-bit top-down BMP (54-byte header, then 4 * W * H bytes),
  // drawn as an opaque picture: the fourth byte of each pixel plays no part.
  // Bytes that do not hold such a BMP give an empty image, which draws nothing.
  static Image FromBmp32(const std::uint8_t* bmp, std::size_t size,
                         ImageTone tone = ImageTone::kColour,
                         ImageReuse reuse = ImageReuse::kRedraws);

  // The gray picture of `colour`'s fourth bytes (ImageTone::kAlphaAsGray)
  // over the same pixels. For a one-shot image the two share their halvings,
  // which are the same for both, so they are made once; `colour` must then
  // outlive the result. Draws of the two may run on two threads at once.
  static Image AlphaAsGrayOf(const Image& colour);

  // A bitmap's pixels with their alpha, as a source for drawing. Nothing is
  // kept between draws: each draw reads the bitmap as it is then.
  static Image FromBitmap(const Bitmap& bitmap, ImageTone tone = ImageTone::kColour,
                          ImageAlpha alpha = ImageAlpha::kStraight);

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool empty() const { return m_width <= 0 || m_height <= 0; }

  // Bytes now kept for reuse between draws.
  std::size_t cacheBytes() const;

 private:
  friend struct ImageAccess;
  const std::uint8_t* m_pixels = nullptr;  // top-down, stride 4 * width
  int m_width = 0;
  int m_height = 0;
  bool m_opaque = false;
  ImageTone m_tone = ImageTone::kColour;
  // Only images that keep anything have one; shared by the two views of a
  // one-shot picture (AlphaAsGrayOf).
  mutable std::shared_ptr<ImageCache> m_cache;
};

}  // namespace visage::raster
