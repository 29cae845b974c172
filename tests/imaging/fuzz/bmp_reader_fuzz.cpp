// Feeds arbitrary bytes through the source check and the decoder, and the same
// bytes as a file through the loader, which must agree with the decoder; then
// through the PNG and JPEG part (photo_reader_fuzz.cpp).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/bmp_header.h"
#include "imaging/little_endian.h"
#include "imaging/source_bmp.h"

void FuzzPhotoReader(const std::uint8_t* data, std::size_t size);
#include "fuzz_require.h"

namespace {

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
  for (std::int64_t i = 54; i < size; i += 4) {
    const std::uint8_t a = images.color.data()[i + 3];
    const std::uint8_t* gray = images.alpha.data() + i;
    REQUIRE(gray[0] == a && gray[1] == a && gray[2] == a && gray[3] == a);
  }
}

bool SameImages(const Images& a, const Images& b) {
  const auto same = [](const visage::ByteBuffer& x, const visage::ByteBuffer& y) {
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size()) == 0);
  };
  return a.result == b.result && a.colorSize == b.colorSize && a.alphaSize == b.alphaSize &&
         same(a.color, b.color) && same(a.alpha, b.alpha);
}

// The input as a file, in memory: one file reused for every input.
std::string AsFile(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("bmp-reader-fuzz", MFD_CLOEXEC);
  REQUIRE(fd >= 0);
  REQUIRE(ftruncate(fd, 0) == 0);
  REQUIRE(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
  return "/proc/self/fd/" + std::to_string(fd);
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
    // Without the white alpha image: the same colour image, and an alpha
    // image left out only when the picture is opaque.
    Images lean;
    bool leanOpaque = false;
    lean.result = visage::LoadSourceBmp(path, lean.color, lean.colorSize, lean.alpha,
                                        lean.alphaSize, &leanOpaque, /*whiteAlpha=*/false);
    REQUIRE(lean.result == loaded.result && leanOpaque == opaque);
    REQUIRE(lean.colorSize == loaded.colorSize && lean.color.size() == loaded.color.size() &&
            std::memcmp(lean.color.data(), loaded.color.data(), lean.color.size()) == 0);
    REQUIRE((lean.alpha.empty() && lean.alphaSize == 0 && opaque) ||
            (lean.alphaSize == loaded.alphaSize && lean.alpha.size() == loaded.alpha.size() &&
             std::memcmp(lean.alpha.data(), loaded.alpha.data(), lean.alpha.size()) == 0));
  }
  FuzzPhotoReader(data, size);
  return 0;
}
