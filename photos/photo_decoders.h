#pragma once

#include <cstdint>
#include <string>

#include "photos/photo_image.h"
#include "photos/photo_input.h"
#include "photos/source_photo.h"

namespace visage {

// The decoders behind DecodeSourcePhoto. Each reads `input` from its start
// (whose signature is already known to match), allocates `image` once the
// picture's size is known and within the limit, and fills it. The caller
// finishes the image, and turns a short read caused by an error of the system
// into kReadFailed.
struct PhotoDecode {
  PhotoOutcome outcome;
  bool hasAlpha = false;
};
PhotoDecode DecodePng(PhotoInput& input, PhotoImage& image);
PhotoDecode DecodeJpeg(PhotoInput& input, PhotoImage& image);
PhotoDecode DecodeWebp(PhotoInput& input, PhotoImage& image);
PhotoDecode DecodeHeif(PhotoInput& input, PhotoImage& image);

// Texts shared by the decoders.
PhotoOutcome Refusal(PhotoLoadResult result, std::string reason);
// A picture of width x height beyond the pixel limit, which the text states.
PhotoOutcome TooLargeRefusal(std::uint64_t width, std::uint64_t height);
inline constexpr const char* kTruncatedReason = "文件不完整";
inline constexpr const char* kNoMemoryReason = "解码所需的内存超出上限";

}  // namespace visage
