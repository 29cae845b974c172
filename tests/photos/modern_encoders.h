#pragma once

#include <cstdint>
#include <vector>

#include "tests/photos/photo_encoders.h"

namespace visage::testing {

// WebP files written with libwebp (and its mux library for EXIF and
// animations). `bgra` holds width x height pixels: blue, green, red, alpha.
// Aborts on any libwebp error.
struct WebpLayout {
  int width = 0;
  int height = 0;
  bool lossless = true;
  int quality = 90;         // lossy pictures
  int orientation = 0;      // EXIF orientation in an EXIF chunk; 0 writes none
  bool exifHeader = false;  // the EXIF chunk starts "Exif\0\0", as some writers do
};
Bytes EncodeWebp(const WebpLayout& layout, const Bytes& bgra);

// An animated WebP: lossless frames placed on a transparent canvas.
struct WebpFrame {
  int x = 0;  // even, as WebP stores half the offset
  int y = 0;
  int width = 0;
  int height = 0;
  Bytes bgra;
};
Bytes EncodeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpFrame>& frames);

#if VISAGE_HEIF
// HEIC (x265) or AVIF (aom) files written with libheif, which Debian 12's
// libheif1 links with both encoders. `rgba` holds width x height pixels:
// red, green, blue, alpha (alpha written only with `alpha`). Orientation 1 to
// 8 is written as the file's own rotation and mirroring boxes. Where libheif
// has no encoders (VISAGE_HEIF_ENCODER off: Windows) the file is the one the
// build with them recorded for the same layout and pixels (heif_recording.h),
// so a new field here goes into the recording's name too.
struct HeifLayout {
  int width = 0;
  int height = 0;
  bool avif = false;
  bool alpha = false;
  int orientation = 1;
  int quality = 90;
  bool fast = false;  // the encoder's fastest setting, for large benchmark sources
};
Bytes EncodeHeif(const HeifLayout& layout, const Bytes& rgba);
#endif

}  // namespace visage::testing
