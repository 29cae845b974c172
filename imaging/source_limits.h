#pragma once

#include <cstdint>
#include <string_view>

namespace visage {

// The most pixels a source picture may have, whatever its format: checked on
// the size a file declares, before anything of that size is allocated or
// decoded. Two full-size 32-bit images of this many pixels take 1.6 GB; a
// 200-megapixel phone photo (16320 x 12240) still fits.
inline constexpr std::uint64_t kMaxSourcePixels = 200'000'000;

// The limit as the refusals state it.
inline constexpr std::string_view kMaxSourcePixelsText = "2亿像素";

// True when a width x height picture is within kMaxSourcePixels. Both sides
// are below 2^32, so their product cannot overflow.
inline bool WithinPixelLimit(std::uint32_t width, std::uint32_t height) {
  return std::uint64_t{width} * height <= kMaxSourcePixels;
}

}  // namespace visage
