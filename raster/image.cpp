/*
 * Builds Image values as views over pixels held elsewhere, either BMP bytes or a Bitmap. FromBmp32
 * checks the header before it takes a pointer into the bytes and attaches a cache. AlphaAsGrayOf
 * makes a second view of the same pixels, sharing that cache or making its own, while FromBitmap
 * attaches none. When the header check or the cache allocation fails, the caller gets an empty
 * image.
 */
#include "raster/image.h"

#include <climits>
#include <cstring>
#include <new>

#include "raster/bitmap.h"
#include "raster/image_access.h"

namespace visage::raster {
namespace {

constexpr std::size_t kHeaderSize = 54;

std::int32_t ReadInt32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) {
    // Bytes are joined from the highest down, so the little-endian field reads the same on any
    // host.
    v = (v << 8) | p[i];
  }
  std::int32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

std::uint16_t ReadUint16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The header the decoder writes: signature, pixels at 54, 32 bits per pixel,
// no compression, a positive width and a negative (top-down) height, and
// exactly the pixel bytes those promise.
bool IsTopDownBmp32(const std::uint8_t* bmp, std::size_t size, int& width, int& height) {
  if (bmp == nullptr || size < kHeaderSize || bmp[0] != 'B' || bmp[1] != 'M' ||
      ReadInt32(bmp + 10) != static_cast<std::int32_t>(kHeaderSize) || ReadUint16(bmp + 28) != 32 ||
      ReadInt32(bmp + 30) != 0) {
    return false;
  }
  const std::int32_t w = ReadInt32(bmp + 18);
  const std::int32_t h = ReadInt32(bmp + 22);
  // INT32_MIN is ruled out before -h is formed, as it has no positive int counterpart. The limit
  // of 2^29 - 1 keeps 4 * width within int.
  if (w <= 0 || h >= 0 || h == INT32_MIN || w > (1 << 29) - 1 || -h > (1 << 29) - 1) {
    return false;
  }
  const std::uint64_t pixelBytes = std::uint64_t{4} * static_cast<std::uint64_t>(w) *
                                   static_cast<std::uint64_t>(-static_cast<std::int64_t>(h));
  // The first check guarantees at least 54 bytes, so the subtraction cannot wrap.
  if (pixelBytes != size - kHeaderSize) {
    return false;
  }
  width = w;
  height = -h;
  return true;
}

// A fresh cache, or null when memory cannot be had.
std::shared_ptr<ImageCache> NewCache() {
  try {
    return std::make_shared<ImageCache>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

Image::Image() = default;
Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

Image Image::FromBmp32(const std::uint8_t* bmp, std::size_t size, ImageTone tone,
                       ImageReuse reuse) {
  Image image;
  int width = 0;
  int height = 0;
  if (!IsTopDownBmp32(bmp, size, width, height)) {
    return image;
  }
  std::shared_ptr<ImageCache> cache = NewCache();
  if (cache == nullptr) {
    return image;
  }
  cache->budget = size - kHeaderSize;
  cache->keepsWindow = reuse == ImageReuse::kRedraws;
  image.m_pixels = bmp + kHeaderSize;
  image.m_width = width;
  image.m_height = height;
  image.m_opaque = true;
  image.m_tone = tone;
  image.m_cache = std::move(cache);
  return image;
}

Image Image::AlphaAsGrayOf(const Image& colour) {
  Image image;
  image.m_pixels = colour.m_pixels;
  image.m_width = colour.m_width;
  image.m_height = colour.m_height;
  image.m_opaque = true;
  image.m_tone = ImageTone::kAlphaAsGray;
  if (colour.m_cache == nullptr) return image;
  if (!colour.m_cache->keepsWindow) {
    image.m_cache = colour.m_cache;
    return image;
  }
  // A kRedraws picture keeps its last scaled window, which differs between colour and alpha, so
  // each view needs its own cache, with the same budget.
  image.m_cache = NewCache();
  if (image.m_cache == nullptr) return Image();
  image.m_cache->budget = colour.m_cache->budget;
  return image;
}

Image Image::FromBitmap(const Bitmap& bitmap, ImageTone tone, ImageAlpha alpha) {
  Image image;
  if (!bitmap.empty()) {
    image.m_pixels = bitmap.pixels();
    image.m_width = bitmap.width();
    image.m_height = bitmap.height();
    // A bitmap's gray is read from the green byte, not the fourth, so kAlphaAsGray is lowered to
    // kGray.
    image.m_tone = tone == ImageTone::kAlphaAsGray ? ImageTone::kGray : tone;
    image.m_opaque = alpha == ImageAlpha::kOpaque;
  }
  return image;
}

std::size_t Image::cacheBytes() const { return m_cache ? m_cache->bytes() : 0; }

}  // namespace visage::raster
