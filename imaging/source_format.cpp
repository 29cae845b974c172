/*
 * Turns the first bytes of a BMP into a SourceFormat, refusing headers whose pixel rows could not
 * lie within the file. The tests build on one another: dimensions are proved positive before they
 * are multiplied, and the pixel limit keeps the later size arithmetic from overflowing. Band sizes
 * are then derived from the resulting row stride.
 */
#include "imaging/source_format.h"

#include <algorithm>
#include <climits>

#include "imaging/bmp_header.h"
#include "imaging/little_endian.h"
#include "imaging/source_limits.h"

namespace visage {
namespace {

// Every picture within the pixel limit has images of a 32-bit size.
static_assert(kMaxSourcePixels <= (std::uint64_t{INT32_MAX} - kBmpHeaderSize) / 4);

// True when width and the height field describe a picture at all; `rows` gets
// |heightField|.
bool DimensionsPossible(std::int32_t width, std::int32_t heightField, std::uint32_t& rows) {
  // INT32_MIN is refused because its absolute value does not fit a signed 32-bit height.
  if (width <= 0 || heightField == 0 || heightField == INT32_MIN) return false;
  rows = static_cast<std::uint32_t>(heightField < 0 ? -std::int64_t{heightField} : heightField);
  return true;
}

}  // namespace

BmpLoadResult ReadSourceFormat(std::span<const std::uint8_t> head, std::uint64_t fileLength,
                               SourceFormat& format) {
  if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') return BmpLoadResult::kNotBmp;
  if (head.size() < kSourceHeadBytes) return BmpLoadResult::kReadFailed;
  // Reads two 16-bit fields as one: 32 bits with compression 3 gives 0x00030020, which matches
  // neither depth.
  const std::uint32_t depth = ReadU32Le(&head[28]);  // compression's low half must be 0 too
  if (depth != 24 && depth != 32) return BmpLoadResult::kUnsupportedDepth;

  const std::int32_t width = ReadI32Le(&head[18]);
  const std::int32_t heightField = ReadI32Le(&head[22]);
  std::uint32_t rows = 0;
  if (!DimensionsPossible(width, heightField, rows)) return BmpLoadResult::kReadFailed;
  if (!WithinPixelLimit(static_cast<std::uint32_t>(width), rows)) return BmpLoadResult::kTooLarge;
  const std::uint64_t bytesPerPixel = depth / 8;
  // Rows are padded to multiples of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) & ~3
  // gives 16.
  const std::uint64_t rowStride = (bytesPerPixel * static_cast<std::uint64_t>(width) + 3) & ~3ull;
  const std::uint64_t pixelOffset = ReadU32Le(&head[10]);
  // No overflow: width * rows <= kMaxSourcePixels < 2^28 was checked above.
  if (pixelOffset > fileLength || rowStride * rows > fileLength - pixelOffset) {
    return BmpLoadResult::kReadFailed;
  }
  format.width = static_cast<std::uint32_t>(width);
  format.height = static_cast<std::uint32_t>(rows);
  format.bottomUp = heightField > 0;
  format.bytesPerPixel = static_cast<int>(bytesPerPixel);
  format.pixelOffset = pixelOffset;
  format.rowStride = static_cast<std::size_t>(rowStride);
  format.imageSize = kBmpHeaderSize + 4 * static_cast<std::size_t>(width) * rows;
  return BmpLoadResult::kLoaded;
}

std::uint32_t RowsPerBand(const SourceFormat& format, std::uint32_t limit) {
  // A 3000-byte stride gives 131072 / 3000 = 43 rows; a row longer than the band gives 0, raised
  // to 1 so that callers' loops advance.
  const std::size_t fit = std::max<std::size_t>(1, kBandBytes / format.rowStride);
  return static_cast<std::uint32_t>(std::min<std::size_t>({fit, limit, format.height}));
}

}  // namespace visage
