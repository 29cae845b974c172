/*
 * Builds a BMP header by overwriting offsets 2, 18 and 22 of a copied template; a negative height
 * keeps its bits through the cast.
 */
#include "imaging/bmp_header.h"

#include <cstring>

#include "imaging/little_endian.h"

namespace visage {

void WriteBmpHeader(std::uint8_t* out, std::uint32_t fileSize, std::int32_t width,
                    std::int32_t heightField) {
  std::memcpy(out, kBmpHeaderTemplate.data(), kBmpHeaderSize);
  WriteU32Le(out + 2, fileSize);
  WriteU32Le(out + 18, static_cast<std::uint32_t>(width));
  WriteU32Le(out + 22, static_cast<std::uint32_t>(heightField));
}

}  // namespace visage
