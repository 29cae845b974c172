#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/byte_buffer.h"

namespace visage {

// The colour and alpha images of a decoded photo, each a complete 32-bit
// top-down BMP in memory of 54 + 4 * W * H bytes, as the BMP decoder builds
// them. Stored rows come in as BGRA pixels and land where the orientation
// puts them.
class PhotoImage {
 public:
  // `alphaImage` false leaves out the alpha image: each pixel's alpha stays in
  // the colour image's fourth byte only, where the alpha image's values come
  // from.
  explicit PhotoImage(bool alphaImage = true) : m_withAlpha(alphaImage) {}

  // True when a picture of width x height pixels is within the pixel limit
  // (imaging/source_limits.h), which keeps the images' size within 32 bits.
  static bool Fits(std::uint64_t width, std::uint64_t height);

  // Allocates the images for a stored picture of width x height (which must
  // fit) shown with `orientation` (1 to 8); false when memory cannot be had.
  bool Allocate(std::uint32_t width, std::uint32_t height, int orientation);

  // Where stored row `row` may be written as it is: orientation 1 only.
  std::uint8_t* Row(std::uint32_t row);

  // Makes every stored pixel transparent black: orientation 1 only.
  void Clear();

  // Places stored row `row`, given as `width` BGRA pixels.
  void PlaceRow(std::uint32_t row, const std::uint8_t* bgra);

  // Hands the images over, once every stored row is in. With `keepAlpha` the
  // alpha image is made from the pixels' alpha; otherwise the pixels must all
  // have alpha 255 and the alpha image is white. Without an alpha image the
  // one handed over is empty, of size 0.
  void Finish(bool keepAlpha, ByteBuffer& colorBmp, std::int32_t& colorBmpSize,
              ByteBuffer& alphaBmp, std::int32_t& alphaBmpSize);

  std::uint32_t shownWidth() const { return m_shownWidth; }
  std::uint32_t shownHeight() const { return m_shownHeight; }

 private:
  std::uint8_t* Pixels(ByteBuffer& image);

  std::uint32_t m_width = 0;  // as stored in the file
  std::uint32_t m_height = 0;
  std::uint32_t m_shownWidth = 0;  // once oriented
  std::uint32_t m_shownHeight = 0;
  int m_orientation = 1;
  std::size_t m_size = 0;
  bool m_withAlpha = true;
  ByteBuffer m_color;
  ByteBuffer m_alpha;
};

}  // namespace visage
