/*
 * Manages the size and memory of a pixel buffer. Reset and ResetUncleared both go through Resize,
 * which sets the dimensions only once the memory is there, so a failure shows as an empty bitmap.
 * Constructors drop the result, and their callers have to test empty().
 */
#include "raster/bitmap.h"

#include <cstring>
#include <utility>

namespace visage::raster {
namespace {

// Rows are handed to the drawing code with int sizes and 4-byte pixels.
constexpr int kMaxSide = (1 << 29) - 1;

}  // namespace

Bitmap::Bitmap(int width, int height) { Reset(width, height); }

Bitmap::Bitmap(const Bitmap& other) { *this = other; }

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) {
    return *this;
  }
  // Copying an empty bitmap, or running out of memory, leaves this one empty instead of throwing.
  if (other.empty() || !m_pixels.Reserve(other.byteSize())) {
    m_width = 0;
    m_height = 0;
    return *this;
  }
  std::memcpy(m_pixels.data(), other.pixels(), other.byteSize());
  m_width = other.m_width;
  m_height = other.m_height;
  return *this;
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_pixels(std::move(other.m_pixels)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_pixels = std::move(other.m_pixels);
  }
  return *this;
}

bool Bitmap::Reset(int width, int height) { return Resize(width, height, true); }

bool Bitmap::ResetUncleared(int width, int height) { return Resize(width, height, false); }

bool Bitmap::Resize(int width, int height, bool cleared) {
  // Emptied first, so that each early return below leaves a consistent empty bitmap.
  m_width = 0;
  m_height = 0;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return false;
  }
  // Widened before multiplying: 30000 × 30000 × 4 is 3600000000, more than an int holds.
  const std::size_t bytes =
      std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (!(cleared ? m_pixels.ReserveZeroed(bytes) : m_pixels.Reserve(bytes))) {
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

}  // namespace visage::raster
