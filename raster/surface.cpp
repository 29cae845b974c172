#include "raster/surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "raster/bitmap.h"
#include "raster/draw_geometry.h"
#include "raster/image.h"
#include "raster/scaled_draw.h"

namespace visage::raster {
namespace {

// Runs one drawing step; false when it ran out of memory.
template <typename Step>
bool Guarded(Step step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool Surface::FillRect(std::uint32_t argb, int x, int y, int width, int height) {
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + width, m_target.width());
  const long long bottom =
      std::min<long long>(static_cast<long long>(y) + height, m_target.height());
  if (left >= right || top >= bottom) return true;
  // Blue, green, red, alpha in memory is the colour's own byte order here.
  static_assert(std::endian::native == std::endian::little);
  const auto rowAt = [&](long long row) {
    return m_target.pixels() + m_target.stride() * static_cast<std::size_t>(row) +
           static_cast<std::size_t>(left) * 4;
  };
  auto* first = reinterpret_cast<std::uint32_t*>(rowAt(top));
  std::fill(first, first + (right - left), argb);
  // Copying the first row runs at memory speed; a fill of 4-byte values does not.
  const auto bytes = static_cast<std::size_t>(right - left) * 4;
  for (long long row = top + 1; row < bottom; ++row) std::memcpy(rowAt(row), first, bytes);
  return true;
}

bool Surface::Clear(std::uint32_t argb) {
  return FillRect(argb, 0, 0, m_target.width(), m_target.height());
}

bool Surface::DrawImage(const Image& image, int x, int y, int width, int height) {
  return DrawPlaced(image, x, y, width, height);
}

bool Surface::DrawImage(const Image& image, float x, float y, float width, float height) {
  return DrawPlaced(image, x, y, width, height);
}

bool Surface::DrawImageUnscaled(const Image& image, int x, int y) {
  return DrawPlaced(image, x, y, image.width(), image.height());
}

bool Surface::DrawPlaced(const Image& image, double x, double y, double width, double height) {
  AxisPlacement placeX;
  AxisPlacement placeY;
  if (image.empty() || m_target.empty() || !PlaceAxis(x, width, placeX) ||
      !PlaceAxis(y, height, placeY)) {
    return true;  // nothing to draw
  }
  return Guarded([&] { DrawScaled(image, m_target, placeX, placeY, m_interpolation); });
}

}  // namespace visage::raster
