/*
 * Builds a BMP header for a pixel buffer and hands both to a StagedFile, which does the writing.
 * StagePortraitBmp stops once the temporary is written, leaving the rename to its caller;
 * WritePortraitBmp also places it and syncs the folder.
 */
#include "imaging/portrait_writer.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>

#include "imaging/bmp_header.h"

namespace visage {

bool StagePortraitBmp(const std::uint8_t* pixels, const std::filesystem::path& file, int width,
                      int height, StagedFile& staged, Failure* error) {
  // The sign of the height is dropped: 64 and -64 give the same file.
  const long long rows = std::llabs(height);
  const long long pixelBytes = 4LL * width * rows;  // both below 2^31: no overflow
  if (pixels == nullptr || width <= 0 || rows <= 0 ||
      pixelBytes > std::numeric_limits<std::int32_t>::max() - kBmpHeaderSize) {
    if (error != nullptr) {
      *error = {file.string(), std::to_string(width) + " x " + std::to_string(rows) +
                                   " pixels cannot be written as a portrait"};
    }
    return false;
  }
  std::array<std::uint8_t, kBmpHeaderSize> header;
  // A negative height in a BMP header means that rows run top-down, as they do in `pixels`.
  WriteBmpHeader(header.data(), static_cast<std::uint32_t>(kBmpHeaderSize + pixelBytes), width,
                 -static_cast<std::int32_t>(rows));
  // Two views, so the pixels need not be copied behind the header.
  const std::array<std::span<const std::uint8_t>, 2> parts = {
      std::span<const std::uint8_t>(header),
      std::span<const std::uint8_t>(pixels, static_cast<std::size_t>(pixelBytes))};
  return staged.Write(file, parts, error);
}

bool WritePortraitBmp(const std::uint8_t* pixels, const std::filesystem::path& file, int width,
                      int height, Failure* error) {
  StagedFile staged;
  return StagePortraitBmp(pixels, file, width, height, staged, error) &&
         staged.Place(error, FolderSync::kEach);
}

}  // namespace visage
