/*
 * Builds the colour BMP of a photo as it is shown, and on request an alpha BMP, from rows
 * delivered as they are stored. Allocate fixes the sizes and writes the headers, rows then come in
 * through Row or PlaceRow, and Finish fills the alpha image and moves the buffers out. Allocate
 * must succeed before pixels are written, and after Finish the object holds none.
 */
#include "photos/photo_image.h"

#include <climits>
#include <cstring>
#include <utility>

#include "imaging/bmp_header.h"
#include "imaging/decode_budget.h"
#include "imaging/source_limits.h"
#include "photos/exif_orientation.h"

namespace visage {

// Keeps header plus 4 bytes per pixel within INT32_MAX, which the narrowing casts in Allocate and
// Finish rely on.
static_assert(kMaxSourcePixels <= (std::uint64_t{INT32_MAX} - kBmpHeaderSize) / 4);

bool PhotoImage::Fits(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return false;
  return WithinPixelLimit(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

bool PhotoImage::Allocate(std::uint32_t width, std::uint32_t height, int orientation) {
  m_width = width;
  m_height = height;
  m_orientation = orientation;
  const bool swap = SwapsAxes(orientation);
  m_shownWidth = swap ? height : width;
  m_shownHeight = swap ? width : height;
  m_size = kBmpHeaderSize + std::size_t{4} * width * height;
  AdmitDecodedBytes(m_withAlpha ? 2 * std::uint64_t{m_size} : m_size);
  m_color = ByteBuffer::Allocate(m_size);
  if (m_withAlpha) m_alpha = ByteBuffer::Allocate(m_size);
  if (m_color.empty() || (m_withAlpha && m_alpha.empty())) return false;
  for (ByteBuffer* image : {&m_color, &m_alpha}) {
    if (image->empty()) continue;
    // The negative height marks the rows as top-down, so the first pixel after the header is the
    // top left one.
    WriteBmpHeader(image->data(), static_cast<std::uint32_t>(m_size),
                   static_cast<std::int32_t>(m_shownWidth),
                   -static_cast<std::int32_t>(m_shownHeight));
  }
  return true;
}

std::uint8_t* PhotoImage::Pixels(ByteBuffer& image) { return image.data() + kBmpHeaderSize; }

std::uint8_t* PhotoImage::Row(std::uint32_t row) {
  return Pixels(m_color) + std::size_t{4} * m_width * row;
}

void PhotoImage::Clear() { std::memset(Pixels(m_color), 0, std::size_t{4} * m_width * m_height); }

// A stored row lands on a straight line of the shown picture: its pixels are
// a fixed step apart, so only the first two positions need working out.
void PhotoImage::PlaceRow(std::uint32_t row, const std::uint8_t* bgra) {
  const auto offset = [&](std::uint32_t x) {
    const OrientedPoint p = Orient(m_orientation, x, row, m_width, m_height);
    return static_cast<std::ptrdiff_t>(std::size_t{p.y} * m_shownWidth + p.x);
  };
  // For a stored 3 x 2 picture at orientation 6 (a quarter turn clockwise), row 0 starts at shown
  // pixel 1 and steps by 2: pixels 1, 3, 5. Orientation 3 gives 5, 4, 3, hence the signed step.
  const std::ptrdiff_t first = offset(0);
  const std::ptrdiff_t step = m_width > 1 ? offset(1) - first : 0;
  std::uint8_t* out = Pixels(m_color) + 4 * first;
  for (std::uint32_t x = 0; x < m_width; ++x, out += 4 * step) std::memcpy(out, bgra + 4 * x, 4);
}

void PhotoImage::Finish(bool keepAlpha, ByteBuffer& colorBmp, std::int32_t& colorBmpSize,
                        ByteBuffer& alphaBmp, std::int32_t& alphaBmpSize) {
  colorBmpSize = static_cast<std::int32_t>(m_size);
  colorBmp = std::move(m_color);
  if (!m_withAlpha) {
    alphaBmp = ByteBuffer();
    alphaBmpSize = 0;
    return;
  }
  const std::size_t pixels = std::size_t{m_width} * m_height;
  // m_color was moved from above, so the pixels are read through colorBmp.
  const std::uint8_t* color = Pixels(colorBmp);
  std::uint8_t* alpha = Pixels(m_alpha);
  if (keepAlpha) {
    for (std::size_t i = 0; i < pixels; ++i) {
      // Alpha 0x80 becomes 0x80808080; with equal bytes, the machine's byte order does not matter.
      const std::uint32_t gray = color[4 * i + 3] * 0x01010101u;  // four equal bytes
      std::memcpy(alpha + 4 * i, &gray, 4);
    }
  } else {
    // The decoders already give every pixel of an opaque picture alpha 255.
    std::memset(alpha, 255, 4 * pixels);
  }
  alphaBmpSize = colorBmpSize;
  alphaBmp = std::move(m_alpha);
}

}  // namespace visage
