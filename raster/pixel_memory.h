#pragma once

#include <cstddef>
#include <cstdint>

namespace visage::raster {

// Owned, uninitialised bytes for pixel planes. Blocks of half a MiB and more
// are 2 MiB aligned and asked for transparent huge pages when the caller's
// limit allows the rounding up: the first touch of fresh 4 KiB pages costs
// more than most drawing done on them. Fresh huge blocks read as zero.
class PixelMemory {
 public:
  PixelMemory() = default;
  ~PixelMemory();
  PixelMemory(PixelMemory&& other) noexcept;
  PixelMemory& operator=(PixelMemory&& other) noexcept;
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  // Makes room for `size` bytes, keeping the block when it is big enough; the
  // contents are then kept, otherwise lost. The block may be rounded up, but
  // never beyond `limit` bytes. False (and no block) when it cannot be had.
  bool Reserve(std::size_t size, std::size_t limit = SIZE_MAX);
  void Release();

  std::uint8_t* data() { return m_data; }
  const std::uint8_t* data() const { return m_data; }
  std::size_t capacity() const { return m_capacity; }
  // True while the block came fresh from the system and nothing was written.
  bool freshZeroed() const { return m_freshZeroed; }
  void MarkWritten() { m_freshZeroed = false; }

 private:
  std::uint8_t* m_data = nullptr;
  std::size_t m_capacity = 0;
  bool m_mapped = false;
  bool m_freshZeroed = false;
};

}  // namespace visage::raster
