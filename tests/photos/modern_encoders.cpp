#include "tests/photos/modern_encoders.h"

#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace visage::testing {
namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "test encoder: %s\n", what);
  std::abort();
}

// One still picture as a WebP bitstream file, as libwebp's simple encoder writes it.
Bytes EncodeStill(int width, int height, const Bytes& bgra, bool lossless, int quality) {
  std::uint8_t* out = nullptr;
  const std::size_t size = lossless
                               ? WebPEncodeLosslessBGRA(bgra.data(), width, height, 4 * width, &out)
                               : WebPEncodeBGRA(bgra.data(), width, height, 4 * width,
                                                static_cast<float>(quality), &out);
  if (size == 0) Fail("libwebp could not encode");
  Bytes file(out, out + size);
  WebPFree(out);
  return file;
}

Bytes Assemble(WebPMux* mux) {
  WebPData assembled;
  WebPDataInit(&assembled);
  if (WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK) Fail("libwebpmux could not assemble");
  Bytes file(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return file;
}

}  // namespace

Bytes EncodeWebp(const WebpLayout& layout, const Bytes& bgra) {
  const Bytes still =
      EncodeStill(layout.width, layout.height, bgra, layout.lossless, layout.quality);
  if (layout.orientation == 0) return still;
  WebPMux* mux = WebPMuxNew();
  const WebPData image = {still.data(), still.size()};
  if (WebPMuxSetImage(mux, &image, 1) != WEBP_MUX_OK) Fail("libwebpmux refused the image");
  Bytes exif = ExifOrientationPayload(layout.orientation, false);
  if (!layout.exifHeader) exif.erase(exif.begin(), exif.begin() + 6);
  const WebPData chunk = {exif.data(), exif.size()};
  if (WebPMuxSetChunk(mux, "EXIF", &chunk, 1) != WEBP_MUX_OK) Fail("libwebpmux refused EXIF");
  return Assemble(mux);
}

Bytes EncodeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpFrame>& frames) {
  WebPMux* mux = WebPMuxNew();
  for (const WebpFrame& frame : frames) {
    const Bytes still = EncodeStill(frame.width, frame.height, frame.bgra, true, 100);
    WebPMuxFrameInfo info{};
    info.bitstream = {still.data(), still.size()};
    info.x_offset = frame.x;
    info.y_offset = frame.y;
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    if (WebPMuxPushFrame(mux, &info, 1) != WEBP_MUX_OK) Fail("libwebpmux refused a frame");
  }
  const WebPMuxAnimParams params = {0x00000000, 0};  // transparent background, loop forever
  if (WebPMuxSetAnimationParams(mux, &params) != WEBP_MUX_OK ||
      WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight) != WEBP_MUX_OK) {
    Fail("libwebpmux refused the canvas");
  }
  return Assemble(mux);
}

namespace {

void Check(const heif_error& error) {
  if (error.code != heif_error_Ok) Fail(error.message);
}

heif_error WriteToBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

Bytes EncodeHeif(const HeifLayout& layout, const Bytes& rgba) {
  heif_init(nullptr);
  heif_image* image = nullptr;
  const heif_chroma chroma =
      layout.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  Check(heif_image_create(layout.width, layout.height, heif_colorspace_RGB, chroma, &image));
  Check(heif_image_add_plane(image, heif_channel_interleaved, layout.width, layout.height, 8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = layout.alpha ? 4 : 3;
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      std::memcpy(plane + y * stride + x * channels, rgba.data() + 4 * (y * layout.width + x),
                  channels);
    }
  }
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Check(heif_context_get_encoder_for_format(
      context, layout.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
  Check(heif_encoder_set_lossy_quality(encoder, layout.quality));
  if (layout.fast) {
    Check(layout.avif ? heif_encoder_set_parameter(encoder, "speed", "9")
                      : heif_encoder_set_parameter(encoder, "preset", "ultrafast"));
  }
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = static_cast<heif_orientation>(layout.orientation);
  Check(heif_context_encode_image(context, image, encoder, options, nullptr));
  heif_encoding_options_free(options);
  heif_encoder_release(encoder);
  heif_image_release(image);
  Bytes file;
  heif_writer writer = {1, WriteToBytes};
  Check(heif_context_write(context, &writer, &file));
  heif_context_free(context);
  heif_deinit();
  return file;
}

}  // namespace visage::testing
