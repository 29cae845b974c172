#pragma once

#include <cstdint>
#include <span>

namespace visage::placing {

// XXH3 (64 bits) of bytes given in one piece or several: the cached files'
// proof that they are whole. A few milliseconds for 66 MB.
class ContentChecksum {
 public:
  ContentChecksum();
  ~ContentChecksum();
  ContentChecksum(const ContentChecksum&) = delete;
  ContentChecksum& operator=(const ContentChecksum&) = delete;

  void Add(std::span<const std::uint8_t> bytes);
  std::uint64_t Value() const;

 private:
  void* m_state;
};

std::uint64_t ChecksumOf(std::span<const std::uint8_t> bytes);

}  // namespace visage::placing
