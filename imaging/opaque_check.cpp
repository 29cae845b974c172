/*
 * Tells whether the pixels after a BMP header all have alpha 255, testing two at a time and
 * stopping at the first that differs.
 */
#include <cstring>

#include "imaging/bmp_header.h"
#include "imaging/source_bmp.h"

namespace visage {

bool IsOpaqueBmp32(std::span<const std::uint8_t> bmp) {
  if (bmp.size() < static_cast<std::size_t>(kBmpHeaderSize)) return false;
  const std::uint8_t* p = bmp.data() + kBmpHeaderSize;
  const std::size_t pixels = (bmp.size() - kBmpHeaderSize) / 4;
  constexpr std::uint64_t kAlphas = 0xFF000000FF000000ull;
  std::size_t i = 0;
  for (; i + 2 <= pixels; i += 2) {
    std::uint64_t two;
    std::memcpy(&two, p + 4 * i, sizeof two);
    if ((two & kAlphas) != kAlphas) return false;
  }
  // With 5 pixels the loop ends at i = 4, and byte 19 is tested here.
  return i == pixels || p[4 * i + 3] == 0xFF;
}

}  // namespace visage
