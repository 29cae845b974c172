#include "imaging/source_bmp.h"

#include <algorithm>
#include <array>

#include "imaging/file_io.h"
#include "imaging/source_format.h"
#include "imaging/source_image_builder.h"

namespace visage {
namespace {

// The pixels stream from the file in bands that stay in cache between the
// read and the conversion; no copy of the whole file is made.
constexpr std::uint32_t kMaxRowsPerRead = 1024;  // the system's limit of buffers per read

// 32 bits per pixel: each file row is read straight to where it belongs in the
// colour image, bottom-up files included.
bool ReadRowsInPlace(NativeFile fd, const SourceFormat& format, SourceImageBuilder& builder) {
  const std::uint32_t band = RowsPerBand(format, kMaxRowsPerRead);
  std::array<ReadPart, kMaxRowsPerRead> parts;
  for (std::uint32_t row = 0; row < format.height; row += band) {
    const std::uint32_t count = std::min(band, format.height - row);
    for (std::uint32_t i = 0; i < count; ++i)
      parts[i] = {builder.ColorRow(row + i), format.rowStride};
    if (!ReadFullyAt(fd, parts.data(), static_cast<int>(count),
                     format.pixelOffset + std::uint64_t{row} * format.rowStride)) {
      return false;
    }
    builder.CompletePlacedRows(row, count);
  }
  return true;
}

// 24 bits per pixel: rows are read band by band into a scratch block and
// widened from there.
bool ReadRowsThroughBand(NativeFile fd, const SourceFormat& format, SourceImageBuilder& builder) {
  const std::uint32_t band = RowsPerBand(format, format.height);
  ByteBuffer scratch = ByteBuffer::Allocate(std::max(kBandBytes, format.rowStride));
  if (scratch.empty()) return false;
  for (std::uint32_t row = 0; row < format.height; row += band) {
    const std::uint32_t count = std::min(band, format.height - row);
    const std::size_t bytes = std::size_t{count} * format.rowStride;
    const std::uint64_t offset = format.pixelOffset + std::uint64_t{row} * format.rowStride;
    if (ReadAt(fd, scratch.data(), bytes, offset) != static_cast<std::ptrdiff_t>(bytes)) {
      return false;
    }
    builder.ConvertRows(row, count, scratch.data());
  }
  return true;
}

}  // namespace

// Reads every byte of the file once, like decoding it from memory would, but
// into the images' own rows: the header is read and checked first, and the
// pixel reads are bounded by that one check, so a file that changes meanwhile
// can only make a read come up short, which refuses the file.
BmpLoadResult LoadSourceBmp(const std::filesystem::path& path, ByteBuffer& colorBmp,
                            std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                            std::int32_t& alphaBmpSize, bool* opaque, bool alphaImage) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid()) return BmpLoadResult::kReadFailed;
  std::array<std::uint8_t, kSourceHeadBytes> head{};
  const std::ptrdiff_t got = ReadAt(file.get(), head.data(), head.size(), 0);
  if (got < 0) return BmpLoadResult::kReadFailed;

  SourceFormat format;
  const BmpLoadResult result =
      ReadSourceFormat(std::span(head).first(static_cast<std::size_t>(got)), length, format);
  if (result != BmpLoadResult::kLoaded) return result;
  SourceImageBuilder builder(format, alphaImage);
  if (!builder.Allocate()) return BmpLoadResult::kReadFailed;
  const bool read = format.bytesPerPixel == 4 ? ReadRowsInPlace(file.get(), format, builder)
                                              : ReadRowsThroughBand(file.get(), format, builder);
  if (!read) return BmpLoadResult::kReadFailed;
  if (opaque != nullptr) *opaque = builder.opaque();
  builder.Finish(colorBmp, colorBmpSize, alphaBmp, alphaBmpSize);
  return BmpLoadResult::kLoaded;
}

}  // namespace visage
