// The build without libheif (configured with VISAGE_HEIF off). A HEIC or
// AVIF file is refused by the name of its format, as any other picture format
// Visage does not read.
#include <array>
#include <string>

#include "photos/photo_decoders.h"

namespace visage {

std::string_view ReadFormatNames() { return "BMP、PNG、JPEG和WebP"; }

PhotoDecode DecodeHeif(PhotoInput& input, PhotoImage&) {
  std::array<std::uint8_t, kPhotoSniffBytes> head{};
  const std::size_t read = input.Read(head.data(), head.size());
  const std::string_view name = PhotoFormatName(std::span<const std::uint8_t>(head.data(), read));
  return {Refusal(PhotoLoadResult::kUnreadableFormat, std::string(name))};
}

}  // namespace visage
