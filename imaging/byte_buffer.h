#pragma once

#include <cstddef>
#include <cstdint>

namespace visage {

// An owned block of bytes, not zero-filled. Blocks of a few MiB and more are
// 2 MiB aligned and asked for transparent huge pages: for big pictures the
// first touch of fresh memory costs more than the work done on it.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // An empty buffer when size is 0 or the memory cannot be had.
  static ByteBuffer Allocate(std::size_t size);

  std::uint8_t* data() { return m_data; }
  const std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  void reset();

 private:
  std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  bool m_mapped = false;
};

}  // namespace visage
