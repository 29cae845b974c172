// The photo decoders' part of the source reader fuzz target (PNG, JPEG, WebP,
// HEIC, AVIF, and the formats named when refused): the bytes are decoded from
// memory and, as a file streamed through the loader, which must agree; the
// EXIF orientation reader gets them as an APP1 payload and as a bare TIFF
// structure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "fuzz_images.h"
#include "imaging/bmp_header.h"
#include "imaging/little_endian.h"
#include "photos/exif_orientation.h"
#include "photos/source_photo.h"

namespace {

using visage::fuzzing::AsFile;
using visage::fuzzing::RequireAlphaOfColor;
using visage::fuzzing::SameBytes;

struct Images {
  visage::PhotoOutcome outcome;
  visage::ByteBuffer color, alpha;
  std::int32_t colorSize = -1, alphaSize = -1;
};

// Both images are whole BMPs of the size their header gives, and the alpha
// image is the colour image's alpha.
void CheckAccepted(const Images& images) {
  REQUIRE(images.outcome.reason.empty());
  REQUIRE(images.colorSize == images.alphaSize);
  const auto size = static_cast<std::size_t>(images.colorSize);
  REQUIRE(images.color.size() == size && images.alpha.size() == size);
  const std::int64_t width = visage::ReadI32Le(images.color.data() + 18);
  const std::int64_t height = -std::int64_t{visage::ReadI32Le(images.color.data() + 22)};
  REQUIRE(width > 0 && height > 0);
  REQUIRE(static_cast<std::int64_t>(size) == visage::kBmpHeaderSize + 4 * width * height);
  for (const visage::ByteBuffer* image : {&images.color, &images.alpha}) {
    REQUIRE(std::memcmp(image->data(), "BM", 2) == 0);
    REQUIRE(visage::ReadU32Le(image->data() + 2) == size);
    REQUIRE(std::memcmp(image->data() + 18, images.color.data() + 18, 8) == 0);
  }
  RequireAlphaOfColor(images.color, images.alpha, size);
}

bool SameImages(const Images& a, const Images& b) {
  return a.outcome.result == b.outcome.result && a.outcome.reason == b.outcome.reason &&
         a.outcome.note == b.outcome.note && a.colorSize == b.colorSize &&
         SameBytes(a.color, b.color) && SameBytes(a.alpha, b.alpha);
}

}  // namespace

void FuzzPhotoReader(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const int orientation = visage::ReadExifOrientation(file);
  REQUIRE(orientation >= 1 && orientation <= 8);
  const int tiffOrientation = visage::ReadTiffOrientation(file);
  REQUIRE(tiffOrientation >= 1 && tiffOrientation <= 8);

  Images decoded;
  decoded.outcome = visage::DecodeSourcePhoto(file, decoded.color, decoded.colorSize, decoded.alpha,
                                              decoded.alphaSize);
  const bool photo = !visage::PhotoFormatName(file).empty();
  if (decoded.outcome.result == visage::PhotoLoadResult::kLoaded) {
    REQUIRE(visage::SniffPhotoFormat(file) != visage::PhotoFormat::kUnknown);
    CheckAccepted(decoded);
  } else {
    REQUIRE(!decoded.outcome.reason.empty());
    REQUIRE(decoded.color.empty() && decoded.alpha.empty());
    REQUIRE(decoded.colorSize == -1 && decoded.alphaSize == -1);
  }
  if (!photo) return;  // the loader's other refusals are the BMP part's

  Images loaded;
  loaded.outcome = visage::LoadSourcePhoto(AsFile(data, size), loaded.color, loaded.colorSize,
                                           loaded.alpha, loaded.alphaSize);
  REQUIRE(SameImages(decoded, loaded));
}
