#pragma once

#include <cstdint>
#include <span>

namespace visage {

// Reads the orientation tag (0x0112) of IFD0 from the payload of a JPEG APP1
// segment ("Exif\0\0" and a TIFF structure). Returns 1 to 8, or 1 when the
// payload is not EXIF, holds no such tag, or holds a value outside 1..8.
// Every offset is checked against the payload before it is followed.
int ReadExifOrientation(std::span<const std::uint8_t> app1);
// The same from the TIFF structure alone, as WebP's EXIF chunk holds it.
int ReadTiffOrientation(std::span<const std::uint8_t> tiff);

// Where stored pixel (x, y) of a width x height picture lands once
// `orientation` is applied; the shown picture is height x width for 5 to 8.
struct OrientedPoint {
  std::uint32_t x;
  std::uint32_t y;
};
OrientedPoint Orient(int orientation, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                     std::uint32_t height);

// True when the orientation swaps rows and columns (5 to 8).
inline bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace visage
