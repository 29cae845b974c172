#include "raster/pixel_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

namespace visage::raster {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeThreshold = std::size_t{1} << 19;

// A 2 MiB aligned mapping: map one huge page more than asked and unmap the
// misaligned head and tail.
std::uint8_t* MapHuge(std::size_t size) {
  const std::size_t span = size + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    return nullptr;
  }
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > base) {
    munmap(raw, aligned - base);
  }
  const std::size_t tail = base + span - (aligned + size);
  if (tail > 0) {
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  }
  auto* block = reinterpret_cast<std::uint8_t*>(aligned);
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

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
  Release();
  if (size == 0) {
    return true;
  }
  if (size > SIZE_MAX - 2 * kHugePage) {
    return false;
  }
  const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
  if (size >= kHugeThreshold && rounded <= limit) {
    m_data = MapHuge(rounded);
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
    munmap(m_data, m_capacity);
  } else {
    std::free(m_data);
  }
  m_data = nullptr;
  m_capacity = 0;
  m_mapped = false;
  m_freshZeroed = false;
}

}  // namespace visage::raster
