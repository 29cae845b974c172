// Feeds arbitrary bytes through the source check and the decoder, and the same
// bytes as a file through the loader, which must agree with the decoder; then
// through the PNG and JPEG part (photo_reader_fuzz.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_images.h"
#include "imaging/bmp_header.h"
#include "imaging/little_endian.h"
#include "imaging/source_bmp.h"

void FuzzPhotoReader(const std::uint8_t* data, std::size_t size);

namespace {

using visage::fuzzing::AsFile;
using visage::fuzzing::RequireAlphaOfColor;
using visage::fuzzing::SameBytes;

struct Images {
  visage::BmpLoadResult result;
  visage::ByteBuffer color, alpha;
  std::int32_t colorSize = -1, alphaSize = -1;
};

// The accepted images are exactly as large as the header's dimensions say,
// carry those dimensions, and the alpha image is the colour image's alpha.
void CheckAccepted(const std::uint8_t* data, const Images& images) {
  const std::int64_t width = visage::ReadI32Le(data + 18);
  const std::int64_t heightField = visage::ReadI32Le(data + 22);
  const std::int64_t rows = heightField < 0 ? -heightField : heightField;
  const std::int64_t size = 54 + 4 * width * rows;
  REQUIRE(images.colorSize == size && images.alphaSize == size);
  REQUIRE(static_cast<std::int64_t>(images.color.size()) == size);
  REQUIRE(static_cast<std::int64_t>(images.alpha.size()) == size);
  for (const visage::ByteBuffer* image : {&images.color, &images.alpha}) {
    REQUIRE(std::memcmp(image->data(), "BM", 2) == 0);
    REQUIRE(visage::ReadU32Le(image->data() + 2) == static_cast<std::uint32_t>(size));
    REQUIRE(visage::ReadI32Le(image->data() + 18) == width);
    REQUIRE(visage::ReadI32Le(image->data() + 22) == -rows);
  }
  RequireAlphaOfColor(images.color, images.alpha, static_cast<std::size_t>(size));
}

bool SameImages(const Images& a, const Images& b) {
  return a.result == b.result && a.colorSize == b.colorSize && a.alphaSize == b.alphaSize &&
         SameBytes(a.color, b.color) && SameBytes(a.alpha, b.alpha);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const visage::BmpCheckResult check = visage::CheckBmpBytes(file.first(size < 6 ? size : 6), size);
  const std::string path = AsFile(data, size);
  REQUIRE(visage::CheckBmpFile(path) == check);  // the file check reads what the bytes say

  Images decoded;
  decoded.result = visage::DecodeSourceBmp(file, decoded.color, decoded.colorSize, decoded.alpha,
                                           decoded.alphaSize);
  if (decoded.result == visage::BmpLoadResult::kLoaded) {
    CheckAccepted(data, decoded);
  } else {
    REQUIRE(decoded.color.empty() && decoded.alpha.empty());
    REQUIRE(decoded.colorSize == -1 && decoded.alphaSize == -1);
  }

  Images loaded;
  bool opaque = false;
  loaded.result = visage::LoadSourceBmp(path, loaded.color, loaded.colorSize, loaded.alpha,
                                        loaded.alphaSize, &opaque);
  REQUIRE(SameImages(decoded, loaded));
  if (loaded.result == visage::BmpLoadResult::kLoaded) {
    // The opacity it reports is what a pass over the colour image finds.
    REQUIRE(opaque == visage::IsOpaqueBmp32({loaded.color.data(), loaded.color.size()}));
    // Without the alpha image: the same colour image, whose fourth bytes hold
    // the alpha image's values.
    Images lean;
    bool leanOpaque = false;
    lean.result = visage::LoadSourceBmp(path, lean.color, lean.colorSize, lean.alpha,
                                        lean.alphaSize, &leanOpaque, /*alphaImage=*/false);
    REQUIRE(lean.result == loaded.result && leanOpaque == opaque);
    REQUIRE(lean.colorSize == loaded.colorSize && SameBytes(lean.color, loaded.color));
    REQUIRE(lean.alpha.empty() && lean.alphaSize == 0);
    REQUIRE(loaded.alpha.size() == lean.color.size());
    for (std::size_t i = 54; i + 4 <= lean.color.size(); i += 4) {
      const std::uint8_t alpha = lean.color.data()[i + 3];
      const std::uint8_t* gray = loaded.alpha.data() + i;
      REQUIRE(gray[0] == alpha && gray[1] == alpha && gray[2] == alpha);
    }
  }
  FuzzPhotoReader(data, size);
  return 0;
}
