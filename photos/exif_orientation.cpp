/*
 * Finds the orientation value in EXIF data and maps pixel positions by it. ReadExifOrientation
 * strips the EXIF header, ReadTiffOrientation settles the byte order and checks the TIFF header,
 * and OrientationFromIfd walks the directory entries. Malformed or absent data gives 1, which
 * Orient treats as no change.
 */
#include "photos/exif_orientation.h"

#include <cstring>

namespace visage {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// The TIFF structure after the EXIF header, in its own byte order.
class TiffReader {
 public:
  TiffReader(std::span<const std::uint8_t> tiff, bool bigEndian)
      : m_tiff(tiff), m_bigEndian(bigEndian) {}

  // False when the `bytes` bytes at `offset` lie outside the structure.
  bool Holds(std::uint64_t offset, std::uint64_t bytes) const {
    // Subtracts instead of adding, so a huge offset cannot wrap: in 20 bytes, 12 bytes at offset
    // 18 fail because 12 > 20 - 18.
    return offset <= m_tiff.size() && bytes <= m_tiff.size() - offset;
  }
  // Reads unchecked: the caller must know that both bytes lie inside the structure.
  std::uint16_t U16(std::size_t offset) const {
    const std::uint8_t* p = m_tiff.data() + offset;
    return m_bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                       : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  }
  std::uint32_t U32(std::size_t offset) const {
    // U16 already follows the byte order; here only the place of the high half changes, first in
    // big-endian data and second otherwise.
    const std::uint32_t high = U16(offset + (m_bigEndian ? 0 : 2));
    const std::uint32_t low = U16(offset + (m_bigEndian ? 2 : 0));
    return high << 16 | low;
  }

 private:
  std::span<const std::uint8_t> m_tiff;
  bool m_bigEndian;
};

int OrientationFromIfd(const TiffReader& tiff, std::uint32_t ifd) {
  if (!tiff.Holds(ifd, 2)) return 1;
  const std::uint16_t entries = tiff.U16(ifd);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Widened: ifd + 2 + 12 * 65535 cannot overflow 64 bits.
    const std::uint64_t entry = std::uint64_t{ifd} + 2 + kEntryBytes * i;
    if (!tiff.Holds(entry, kEntryBytes)) return 1;
    const auto at = static_cast<std::size_t>(entry);
    if (tiff.U16(at) != kOrientationTag) continue;
    // An entry holds its tag at 0, type at 2, count at 4 and value at 8; a single short fills the
    // first two bytes of the value field.
    if (tiff.U16(at + 2) != kShortType || tiff.U32(at + 4) != 1) return 1;
    const std::uint16_t value = tiff.U16(at + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

}  // namespace

int ReadExifOrientation(std::span<const std::uint8_t> app1) {
  if (app1.size() < sizeof kExifHeader + 8) return 1;
  if (std::memcmp(app1.data(), kExifHeader, sizeof kExifHeader) != 0) return 1;
  return ReadTiffOrientation(app1.subspan(sizeof kExifHeader));
}

int ReadTiffOrientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool bigEndian;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    bigEndian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else {
    return 1;
  }
  const TiffReader reader(tiff, bigEndian);
  if (reader.U16(2) != 42) return 1;
  return OrientationFromIfd(reader, reader.U32(4));
}

// Expects x < width and y < height, in stored pixels. With orientation 6 in a 4 x 3 picture, (0,
// 0) becomes (2, 0), the top right corner of the 3 x 4 picture shown.
OrientedPoint Orient(int orientation, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                     std::uint32_t height) {
  const std::uint32_t mirroredX = width - 1 - x;
  const std::uint32_t mirroredY = height - 1 - y;
  switch (orientation) {
    case 2:
      return {mirroredX, y};
    case 3:
      return {mirroredX, mirroredY};
    case 4:
      return {x, mirroredY};
    case 5:
      return {y, x};
    case 6:
      return {mirroredY, x};
    case 7:
      return {mirroredY, mirroredX};
    case 8:
      return {y, mirroredX};
    default:
      return {x, y};
  }
}

}  // namespace visage
