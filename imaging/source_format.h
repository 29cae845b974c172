#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/source_bmp.h"

namespace visage {

// The decoder looks at the first 32 bytes of a source file: signature, pixel
// data offset, width, height, and bits per pixel with the low half of the
// compression field.
inline constexpr std::size_t kSourceHeadBytes = 32;

// Where a source file's pixels lie and what the two decoded images measure.
struct SourceFormat {
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // rows, the absolute value of the height field
  bool bottomUp = false;     // a positive height field: last row first
  int bytesPerPixel = 0;     // 3 or 4
  std::uint64_t pixelOffset = 0;
  std::size_t rowStride = 0;  // bytes per row in the file, padding included
  std::size_t imageSize = 0;  // 54 + 4 * width * height, within the pixel limit
};

// Pixels are worked on in bands of rows of about this many bytes, small
// enough to stay in cache from one pass over them to the next.
inline constexpr std::size_t kBandBytes = std::size_t{128} << 10;

// Rows of `format` in one band: at least 1, at most `limit` and all of them.
std::uint32_t RowsPerBand(const SourceFormat& format, std::uint32_t limit);

// Reads and checks the header in `head` (the file's first bytes) against the
// file's length. Refusals come in this order: not "BM"; a header cut short;
// neither 24 nor 32 bits per pixel uncompressed; impossible dimensions; more
// pixels than kMaxSourcePixels; pixel rows the file does not hold.
BmpLoadResult ReadSourceFormat(std::span<const std::uint8_t> head, std::uint64_t fileLength,
                               SourceFormat& format);

}  // namespace visage
