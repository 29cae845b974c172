#pragma once

#include <cstdint>
#include <vector>

namespace visage::testing {

using Bytes = std::vector<std::uint8_t>;

// PNG files written with libpng, for tests and benchmarks. `rows` holds the
// rows as PNG stores them before filtering: packed samples, 16-bit ones big
// endian, no filter byte. Aborts on any libpng error.
struct PngLayout {
  int width = 0;
  int height = 0;
  int colorType = 6;  // PNG_COLOR_TYPE_RGB_ALPHA
  int bitDepth = 8;
  bool interlaced = false;
  Bytes palette;                                // R, G, B for each entry (palette pictures)
  Bytes transparency;                           // tRNS: alpha per palette entry
  std::vector<std::uint16_t> transparentColor;  // tRNS: the one transparent gray or R, G, B
  int compression = 6;
};
Bytes EncodePng(const PngLayout& layout, const Bytes& rows);

// JPEG files written with libjpeg. `samples` are interleaved: 3 per pixel for
// RGB, 1 for gray, 4 for CMYK (stored as given, which Adobe's marker, always
// written for CMYK, declares inverted). An orientation of 0 writes no EXIF.
struct JpegLayout {
  int width = 0;
  int height = 0;
  int components = 3;  // 1 gray, 3 RGB, 4 CMYK
  int quality = 95;
  int orientation = 0;
  bool bigEndianExif = false;
  bool progressive = false;
};
Bytes EncodeJpeg(const JpegLayout& layout, const Bytes& samples);

// The payload of an APP1 segment holding only the orientation tag.
Bytes ExifOrientationPayload(int orientation, bool bigEndian);

}  // namespace visage::testing
