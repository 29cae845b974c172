// Writes a PNG with alpha and a JPEG with an EXIF orientation made from a
// 24-bit BMP, for comparing the outputs of two builds of visage-cli:
//   visage_write_photo_fixtures FACE.bmp OUTPUT_FOLDER
// The JPEG holds the picture turned a quarter to the left and says "turn it
// back" (orientation 6), as a camera held upright writes it. Where libheif has
// its encoders it also writes face.heic (the picture as it is) and face.avif
// (the picture turned, with alpha and the file's own turn back), which the
// two builds must decode to the same pixels.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/photos/modern_encoders.h"
#include "tests/photos/photo_encoders.h"

namespace {

using visage::testing::Bytes;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

bool Write(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: visage_write_photo_fixtures FACE.bmp OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const Bytes bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || bmp[28] != 24 || Le32(bmp, 30) != 0) {
    std::fputs("not an uncompressed 24-bit BMP\n", stderr);
    return 1;
  }
  const int width = static_cast<int>(Le32(bmp, 18));
  const int height = static_cast<int>(Le32(bmp, 22));  // bottom-up
  const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
  if (width <= 0 || height <= 0 || bmp.size() < Le32(bmp, 10) + stride * height) {
    std::fputs("truncated BMP\n", stderr);
    return 1;
  }
  auto pixel = [&](int x, int y) {
    return &bmp[Le32(bmp, 10) + (height - 1 - y) * stride + x * 3];
  };

  // RGBA, with alpha falling from left to right so that the alpha path counts.
  Bytes rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = pixel(x, y);
      rgba.insert(rgba.end(), {p[2], p[1], p[0], static_cast<std::uint8_t>(255 - x * 128 / width)});
    }
  }
  // Turned a quarter to the left: stored column x of row y is picture pixel
  // (width - 1 - y, x); orientation 6 turns it back.
  Bytes turned;
  for (int y = 0; y < width; ++y) {
    for (int x = 0; x < height; ++x) {
      const std::uint8_t* p = pixel(width - 1 - y, x);
      turned.insert(turned.end(), {p[2], p[1], p[0]});
    }
  }
  const std::filesystem::path folder = argv[2];
  visage::testing::PngLayout png;
  png.width = width;
  png.height = height;
  visage::testing::JpegLayout jpeg;
  jpeg.width = height;
  jpeg.height = width;
  jpeg.orientation = 6;
  if (!Write(folder / "face.png", visage::testing::EncodePng(png, rgba)) ||
      !Write(folder / "face-turned.jpg", visage::testing::EncodeJpeg(jpeg, turned))) {
    std::fputs("cannot write the fixtures\n", stderr);
    return 1;
  }
#if VISAGE_HEIF_ENCODER
  Bytes opaque = rgba, turnedRgba;
  for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  for (std::size_t i = 0; i < turned.size(); i += 3) {
    const auto alpha = static_cast<std::uint8_t>(255 - (i / 3 % height) * 128 / height);
    turnedRgba.insert(turnedRgba.end(), {turned[i], turned[i + 1], turned[i + 2], alpha});
  }
  const visage::testing::HeifLayout heic{.width = width, .height = height};
  const visage::testing::HeifLayout avif{
      .width = height, .height = width, .avif = true, .alpha = true, .orientation = 6};
  if (!Write(folder / "face.heic", visage::testing::EncodeHeif(heic, opaque)) ||
      !Write(folder / "face.avif", visage::testing::EncodeHeif(avif, turnedRgba))) {
    std::fputs("cannot write the HEIC and AVIF fixtures\n", stderr);
    return 1;
  }
#endif
  return 0;
}
