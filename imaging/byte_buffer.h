#pragma once

#include <cstddef>
#include <cstdint>

namespace visage {

// An owned block of bytes: the one allocator for decoded pictures and pixel
// planes. Blocks of a quarter MiB and more are 2 MiB aligned and asked for
// transparent huge pages when the caller's limit allows the rounding up: the
// first touch of fresh 4 KiB pages costs more than most work done on them.
// A block is kept while it is big enough, so a buffer filled again and again
// touches no fresh memory.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // A buffer of `size` bytes, not filled; empty when size is 0 or the memory
  // cannot be had.
  static ByteBuffer Allocate(std::size_t size);

  // Makes the buffer `size` bytes, keeping the block (and its contents) when
  // it is big enough; otherwise the contents are lost. The block may be
  // rounded up, never beyond `limit` bytes. False, leaving the buffer empty,
  // when the memory cannot be had.
  bool Reserve(std::size_t size, std::size_t limit = SIZE_MAX);
  // As Reserve, then every byte is zero. Memory fresh from the system is
  // already zero and is not written again.
  bool ReserveZeroed(std::size_t size, std::size_t limit = SIZE_MAX);

  std::uint8_t* data() { return m_data; }
  const std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  std::size_t capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  void reset();

 private:
  bool Obtain(std::size_t size, std::size_t limit, bool zeroed);

  std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
  bool m_mapped = false;
};

}  // namespace visage
