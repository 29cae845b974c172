#pragma once

#include <cstdint>
#include <span>

#include "photos/photo_image.h"
#include "photos/source_photo.h"

namespace visage {

// The two decoders behind DecodeSourcePhoto. Each reads `file` (whose
// signature is already known to match), allocates `image` once the picture's
// size is known and checked, and fills it. The caller finishes the image.
struct PhotoDecode {
  PhotoOutcome outcome;
  bool hasAlpha = false;
};
PhotoDecode DecodePng(std::span<const std::uint8_t> file, PhotoImage& image);
PhotoDecode DecodeJpeg(std::span<const std::uint8_t> file, PhotoImage& image);

// Texts shared by both decoders.
PhotoOutcome Refusal(PhotoLoadResult result, std::string reason);
PhotoOutcome TooLargeRefusal(std::uint64_t width, std::uint64_t height);
inline constexpr const char* kTruncatedReason = "文件不完整";
inline constexpr const char* kNoMemoryReason = "解码所需的内存超出上限";

}  // namespace visage
