#pragma once

#include <cstdint>
#include <vector>

#include "photos/photo_input.h"
#include "photos/source_photo.h"

namespace visage {

// What a WebP file's RIFF chunks say about the picture to show: the canvas,
// where the frame lies on it (the whole canvas for a still picture, the
// first frame of an animation), the frame's alpha chunk, where its bitstream
// lies in the file (read later, piece by piece, as the decoder takes it),
// and the EXIF orientation.
struct WebpPicture {
  std::uint32_t canvasWidth = 0;
  std::uint32_t canvasHeight = 0;
  std::uint32_t frameX = 0;
  std::uint32_t frameY = 0;
  std::uint32_t frameWidth = 0;
  std::uint32_t frameHeight = 0;
  bool animated = false;
  bool lossless = false;            // the frame is VP8L, else VP8
  std::vector<std::uint8_t> alpha;  // the ALPH chunk's payload, if any (VP8 only)
  std::uint64_t bitstreamAt = 0;    // where the VP8 or VP8L chunk's payload starts
  std::uint32_t bitstreamSize = 0;  // and its size, within the file
  int orientation = 1;
};

// Walks the chunks from the start of `input`, reading only the frame's
// alpha chunk, the first part of EXIF and the headers: other chunks (and the
// bitstream) are skipped unread, and the walk stops once nothing more is wanted. The canvas (or a
// simple file's frame) is checked against the pixel limit before any chunk
// of the picture's size is read. kLoaded, or why the file is refused.
PhotoOutcome ReadWebpChunks(PhotoInput& input, WebpPicture& picture);

}  // namespace visage
