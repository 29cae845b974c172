#include "imaging/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "imaging/huge_pages.h"

namespace visage {
namespace {

// From here on a block is mapped on its own and asked for huge pages. On our
// machines one 2 MiB fault costs about as much as 60 faults of 4 KiB, so a
// quarter MiB already gains from the rounding up (bench/imaging, fresh_memory).
constexpr std::size_t kHugeBlockThreshold = std::size_t{256} << 10;

}  // namespace

ByteBuffer::~ByteBuffer() { reset(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_mapped(std::exchange(other.m_mapped, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    reset();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_mapped = std::exchange(other.m_mapped, false);
  }
  return *this;
}

ByteBuffer ByteBuffer::Allocate(std::size_t size) {
  ByteBuffer buffer;
  buffer.Reserve(size);
  return buffer;
}

bool ByteBuffer::Reserve(std::size_t size, std::size_t limit) { return Obtain(size, limit, false); }

bool ByteBuffer::ReserveZeroed(std::size_t size, std::size_t limit) {
  return Obtain(size, limit, true);
}

bool ByteBuffer::Obtain(std::size_t size, std::size_t limit, bool zeroed) {
  if (size != 0 && size <= m_capacity) {
    if (zeroed) std::memset(m_data, 0, size);
    m_size = size;
    return true;
  }
  reset();
  if (size == 0) return true;
  if (size > SIZE_MAX / 2) return false;  // more than any machine has; keeps the rounding sound
  const std::size_t rounded = RoundUpToHugePage(size);
  if (size >= kHugeBlockThreshold && rounded <= limit) {
    m_data = MapHugePages(rounded);  // fresh mappings read as zero
    m_capacity = rounded;
    m_mapped = m_data != nullptr;
  }
  if (m_data == nullptr) {
    // calloc knows when its memory comes fresh from the system and skips the fill.
    m_data = static_cast<std::uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size));
    m_capacity = size;
  }
  if (m_data == nullptr) {
    m_capacity = 0;
    return false;
  }
  m_size = size;
  return true;
}

void ByteBuffer::reset() {
  if (m_mapped) {
    UnmapHugePages(m_data, m_capacity);
  } else {
    std::free(m_data);
  }
  m_data = nullptr;
  m_size = 0;
  m_capacity = 0;
  m_mapped = false;
}

}  // namespace visage
