/*
 * Takes a block from huge pages or malloc and records which in m_mapped, so that Release, shared
 * by Reserve, move assignment and the destructor, can return it the matching way.
 */
#include "raster/pixel_memory.h"

#include "imaging/huge_pages.h"

#include <cstdlib>
#include <utility>

namespace visage::raster {
namespace {

constexpr std::size_t kHugeThreshold = std::size_t{1} << 19;

}  // namespace

PixelMemory::~PixelMemory() { Release(); }

PixelMemory::PixelMemory(PixelMemory&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_mapped(std::exchange(other.m_mapped, false)),
      m_freshZeroed(std::exchange(other.m_freshZeroed, false)) {}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept {
  if (this != &other) {
    Release();
    m_data = std::exchange(other.m_data, nullptr);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_mapped = std::exchange(other.m_mapped, false);
    m_freshZeroed = std::exchange(other.m_freshZeroed, false);
  }
  return *this;
}

bool PixelMemory::Reserve(std::size_t size, std::size_t limit) {
  if (size <= m_capacity && m_data != nullptr) {
    return true;
  }
  // The old block goes before the new one is requested, so a failure below leaves the object
  // empty.
  Release();
  if (size == 0) {
    return true;
  }
  // Keeps the rounding up from wrapping past SIZE_MAX.
  if (size > SIZE_MAX - 2 * kHugePage) {
    return false;
  }
  const std::size_t rounded = RoundUpToHugePage(size);
  // A 600 KiB request maps 2 MiB if the limit allows; with a 1 MiB limit it falls through to
  // malloc at its exact size.
  if (size >= kHugeThreshold && rounded <= limit) {
    m_data = MapHugePages(rounded);
    if (m_data != nullptr) {
      m_capacity = rounded;
      m_mapped = true;
      m_freshZeroed = true;
      return true;
    }
  }
  m_data = static_cast<std::uint8_t*>(std::malloc(size));
  m_capacity = m_data != nullptr ? size : 0;
  return m_data != nullptr;
}

void PixelMemory::Release() {
  if (m_mapped) {
    UnmapHugePages(m_data, m_capacity);
  } else {
    std::free(m_data);
  }
  // Once cleared, a repeated Release only reaches free(nullptr), which does nothing.
  m_data = nullptr;
  m_capacity = 0;
  m_mapped = false;
  m_freshZeroed = false;
}

}  // namespace visage::raster
