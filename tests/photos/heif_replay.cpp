// HEIC and AVIF test files where libheif has decoders only (Windows): the
// files the build with the encoders recorded for the same layout and pixels.
#include "tests/photos/heif_recording.h"
#include "tests/photos/modern_encoders.h"

namespace visage::testing {

Bytes EncodeHeif(const HeifLayout& layout, const Bytes& rgba) {
  return ReplayHeif(HeifRecordingsFolder(), layout, rgba);
}

}  // namespace visage::testing
