#include "tests/photos/photo_encoders.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
// clang-format off: jpeglib.h needs <cstdio> before it
#include <jpeglib.h>
// clang-format on

namespace visage::testing {
namespace {

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

[[noreturn]] void AbortOnPngError(png_structp, png_const_charp message) {
  std::fprintf(stderr, "libpng: %s\n", message);
  std::abort();
}

[[noreturn]] void AbortOnJpegError(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::abort();
}

std::size_t PngRowBytes(const PngLayout& layout) {
  int channels = 1;
  if (layout.colorType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (layout.colorType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  if (layout.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  return (std::size_t{static_cast<unsigned>(layout.width)} * channels * layout.bitDepth + 7) / 8;
}

}  // namespace

Bytes EncodePng(const PngLayout& layout, const Bytes& rows) {
  Bytes out;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnPngError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  png_set_compression_level(png, layout.compression);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    std::vector<png_color> colors;
    for (std::size_t i = 0; i + 2 < layout.palette.size(); i += 3)
      colors.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  }
  if (!layout.transparency.empty()) {
    png_set_tRNS(png, info, layout.transparency.data(),
                 static_cast<int>(layout.transparency.size()), nullptr);
  }
  if (!layout.transparentColor.empty()) {
    png_color_16 key{};
    const auto& c = layout.transparentColor;
    key.gray = c[0];
    if (c.size() == 3) key = {0, c[0], c[1], c[2], 0};
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  const std::size_t rowBytes = PngRowBytes(layout);
  std::vector<png_bytep> pointers(static_cast<std::size_t>(layout.height));
  for (std::size_t y = 0; y < pointers.size(); ++y)
    pointers[y] = const_cast<png_bytep>(rows.data() + y * rowBytes);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes ExifOrientationPayload(int orientation, bool bigEndian) {
  Bytes out = {'E', 'x', 'i', 'f', 0, 0};
  const auto u16 = [&](unsigned v) {
    if (bigEndian)
      out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else
      out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  const auto u32 = [&](unsigned v) {
    if (bigEndian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  out.push_back(bigEndian ? 'M' : 'I');
  out.push_back(bigEndian ? 'M' : 'I');
  u16(42);
  u32(8);  // IFD0 right after the header
  u16(2);  // two entries: a resolution unit first, then the orientation
  u16(0x0128);
  u16(3);
  u32(1);
  u16(2);
  u16(0);
  u16(0x0112);
  u16(3);
  u32(1);
  u16(static_cast<unsigned>(orientation));
  u16(0);
  u32(0);  // no next IFD
  return out;
}

Bytes EncodeJpeg(const JpegLayout& layout, const Bytes& samples) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = AbortOnJpegError;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(layout.width);
  info.image_height = static_cast<JDIMENSION>(layout.height);
  info.input_components = layout.components;
  info.in_color_space = layout.components == 1   ? JCS_GRAYSCALE
                        : layout.components == 4 ? JCS_CMYK
                                                 : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, layout.quality, TRUE);
  if (layout.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (layout.orientation != 0) {
    const Bytes exif = ExifOrientationPayload(layout.orientation, layout.bigEndianExif);
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  }
  const std::size_t stride = std::size_t{static_cast<unsigned>(layout.width)} * layout.components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace visage::testing
