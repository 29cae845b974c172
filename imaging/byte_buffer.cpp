#include "imaging/byte_buffer.h"

#include "imaging/huge_pages.h"

#include <cstdlib>
#include <utility>

namespace visage {
namespace {

// From here on, a block is mapped on its own and asked for huge pages.
constexpr std::size_t kHugeBlockThreshold = std::size_t{2} << 20;

}  // namespace

ByteBuffer::~ByteBuffer() { reset(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    reset();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_mapped = std::exchange(other.m_mapped, false);
  }
  return *this;
}

ByteBuffer ByteBuffer::Allocate(std::size_t size) {
  ByteBuffer buffer;
  if (size == 0) return buffer;
  if (size > SIZE_MAX / 2) return buffer;  // more than any machine has; keeps the rounding sound
  const bool huge = size >= kHugeBlockThreshold;
  buffer.m_data =
      huge ? MapHugePages(RoundUpToHugePage(size)) : static_cast<std::uint8_t*>(std::malloc(size));
  if (buffer.m_data != nullptr) {
    buffer.m_size = size;
    buffer.m_mapped = huge;
  }
  return buffer;
}

void ByteBuffer::reset() {
  if (m_mapped) {
    UnmapHugePages(m_data, RoundUpToHugePage(m_size));
  } else {
    std::free(m_data);
  }
  m_data = nullptr;
  m_size = 0;
  m_mapped = false;
}

}  // namespace visage
