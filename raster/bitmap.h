#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace visage::raster {

// 32-bit pixels, bytes blue, green, red, alpha, straight alpha; rows top-down
// and contiguous (stride = 4 * width). A new bitmap is all zero.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool empty() const { return m_width <= 0 || m_height <= 0; }
  std::size_t stride() const { return static_cast<std::size_t>(m_width) * 4; }

  std::uint8_t* pixels() { return m_pixels.data(); }
  const std::uint8_t* pixels() const { return m_pixels.data(); }

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint8_t> m_pixels;
};

}  // namespace visage::raster
