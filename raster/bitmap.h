#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/byte_buffer.h"

namespace visage::raster {

// 32-bit pixels, bytes blue, green, red, alpha, straight alpha; rows top-down
// and contiguous (stride = 4 * width). A new bitmap is all zero.
class Bitmap {
 public:
  Bitmap() = default;
  // A size that is not positive, too large, or whose memory cannot be had
  // gives an empty bitmap.
  Bitmap(int width, int height);
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;

  // Makes this a new all-zero bitmap of the given size, keeping its memory
  // when it is big enough (a bitmap redrawn again and again then touches no
  // fresh memory). False, leaving it empty, where the constructor would give
  // an empty bitmap.
  bool Reset(int width, int height);

  // The same, but the pixels are left as they were, for a caller that paints
  // every one of them next.
  bool ResetUncleared(int width, int height);

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool empty() const { return m_width <= 0 || m_height <= 0; }
  std::size_t stride() const { return static_cast<std::size_t>(m_width) * 4; }
  std::size_t byteSize() const { return stride() * static_cast<std::size_t>(m_height); }

  std::uint8_t* pixels() { return m_pixels.data(); }
  const std::uint8_t* pixels() const { return m_pixels.data(); }

 private:
  bool Resize(int width, int height, bool cleared);

  int m_width = 0;
  int m_height = 0;
  ByteBuffer m_pixels;
};

}  // namespace visage::raster
