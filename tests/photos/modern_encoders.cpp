#include "tests/photos/modern_encoders.h"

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

}  // namespace visage::testing
