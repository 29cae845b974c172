/*
 * Decodes a BMP already held in memory: the header is checked first, then one builder allocates
 * the images, converts the rows in file order and hands the buffers over.
 */
#include "imaging/source_bmp.h"

#include <algorithm>

#include "imaging/source_format.h"
#include "imaging/source_image_builder.h"

namespace visage {

BmpLoadResult DecodeSourceBmp(std::span<const std::uint8_t> file, ByteBuffer& colorBmp,
                              std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                              std::int32_t& alphaBmpSize) {
  SourceFormat format;
  const BmpLoadResult result =
      ReadSourceFormat(file.first(std::min(file.size(), kSourceHeadBytes)), file.size(), format);
  if (result != BmpLoadResult::kLoaded) return result;
  SourceImageBuilder builder(format);
  if (!builder.Allocate()) return BmpLoadResult::kReadFailed;
  // Needs no bounds test here: ReadSourceFormat has shown that all rows fit behind pixelOffset.
  builder.ConvertRows(0, format.height, file.data() + format.pixelOffset);
  builder.Finish(colorBmp, colorBmpSize, alphaBmp, alphaBmpSize);
  return BmpLoadResult::kLoaded;
}

}  // namespace visage
