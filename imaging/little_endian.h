/*
 * Converts 32-bit integers to and from four bytes by shifting, so that neither the host's byte
 * order nor the pointer's alignment matters.
 */
#pragma once

#include <cstdint>

namespace visage {

// BMP fields are little-endian whatever the host is.
inline std::uint32_t ReadU32Le(const std::uint8_t* p) {
  // Widened before shifting: a byte promotes to int, where 0x80 << 24 does not fit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::int32_t ReadI32Le(const std::uint8_t* p) {
  return static_cast<std::int32_t>(ReadU32Le(p));
}

inline void WriteU32Le(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace visage
