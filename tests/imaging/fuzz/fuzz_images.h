#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_require.h"
#include "imaging/bmp_header.h"
#include "imaging/byte_buffer.h"

namespace visage::fuzzing {

// The same bytes in both buffers.
inline bool SameBytes(const ByteBuffer& a, const ByteBuffer& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Every pixel of the alpha image holds the colour image's alpha in all four
// bytes; both images are `size` bytes, header included.
inline void RequireAlphaOfColor(const ByteBuffer& color, const ByteBuffer& alpha,
                                std::size_t size) {
  for (std::size_t i = kBmpHeaderSize; i < size; i += 4) {
    const std::uint8_t a = color.data()[i + 3];
    const std::uint8_t* gray = alpha.data() + i;
    REQUIRE(gray[0] == a && gray[1] == a && gray[2] == a && gray[3] == a);
  }
}

// The input as a file, in memory: one file, reused for every input.
inline std::string AsFile(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("source-reader-fuzz", MFD_CLOEXEC);
  REQUIRE(fd >= 0);
  REQUIRE(ftruncate(fd, 0) == 0);
  REQUIRE(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace visage::fuzzing
