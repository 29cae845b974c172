// WebP through libwebp. The file's chunks are walked first (webp_chunks.cpp);
// the frame to show is then decoded from a small WebP made in memory of its
// own chunks, straight into the picture's rows when it is shown as stored.
#include <webp/decode.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/byte_buffer.h"
#include "photos/photo_decoders.h"
#include "photos/webp_chunks.h"

namespace visage {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

void AppendChunk(Bytes& out, const char* fourcc, const Bytes& payload) {
  out.insert(out.end(), fourcc, fourcc + 4);
  PutLe(out, static_cast<std::uint32_t>(payload.size()), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  if (payload.size() & 1) out.push_back(0);
}

// The frame alone as a WebP file: its bitstream, behind VP8X and ALPH when
// a lossy frame has its alpha apart.
Bytes FrameFile(const WebpPicture& picture) {
  Bytes body = {'W', 'E', 'B', 'P'};
  if (!picture.alpha.empty()) {
    Bytes header = {0x10, 0, 0, 0};  // the alpha flag
    PutLe(header, picture.frameWidth - 1, 3);
    PutLe(header, picture.frameHeight - 1, 3);
    AppendChunk(body, "VP8X", header);
    AppendChunk(body, "ALPH", picture.alpha);
  }
  AppendChunk(body, picture.lossless ? "VP8L" : "VP8 ", picture.pixels);
  Bytes file = {'R', 'I', 'F', 'F'};
  PutLe(file, static_cast<std::uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

PhotoOutcome StatusRefusal(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return Refusal(PhotoLoadResult::kUnsupported, "不支持的WebP编码方式");
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return Refusal(PhotoLoadResult::kDamaged, kTruncatedReason);
    default:
      return Refusal(PhotoLoadResult::kDamaged,
                     "数据有误：WebP解码失败（" + std::to_string(status) + "）");
  }
}

// Decodes the frame as BGRA (alpha not premultiplied) into `out`, rows
// `stride` bytes apart.
PhotoOutcome DecodeFrame(const WebpPicture& picture, std::uint8_t* out, std::size_t stride) {
  const Bytes file = FrameFile(picture);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config))
    return Refusal(PhotoLoadResult::kUnsupported, "libwebp版本不符");
  const VP8StatusCode features = WebPGetFeatures(file.data(), file.size(), &config.input);
  if (features != VP8_STATUS_OK) return StatusRefusal(features);
  if (static_cast<std::uint32_t>(config.input.width) != picture.frameWidth ||
      static_cast<std::uint32_t>(config.input.height) != picture.frameHeight) {
    return Refusal(PhotoLoadResult::kDamaged, "数据有误：WebP图像与画布的大小不符");
  }
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size =
      stride * (picture.frameHeight - 1) + 4 * std::size_t{picture.frameWidth};
  const VP8StatusCode status = WebPDecode(file.data(), file.size(), &config);
  WebPFreeDecBuffer(&config.output);
  return status == VP8_STATUS_OK ? PhotoOutcome{} : StatusRefusal(status);
}

bool CoversCanvas(const WebpPicture& p) {
  return p.frameWidth == p.canvasWidth && p.frameHeight == p.canvasHeight;
}

// Shown as stored: the frame goes straight into the picture's rows.
PhotoOutcome DecodeInPlace(const WebpPicture& picture, PhotoImage& image) {
  if (!CoversCanvas(picture)) image.Clear();
  std::uint8_t* at = image.Row(picture.frameY) + std::size_t{4} * picture.frameX;
  return DecodeFrame(picture, at, std::size_t{4} * picture.canvasWidth);
}

// Turned by its orientation: the canvas is decoded apart, then placed row by row.
PhotoOutcome DecodeOriented(const WebpPicture& picture, PhotoImage& image) {
  const std::size_t stride = std::size_t{4} * picture.canvasWidth;
  ByteBuffer canvas;
  if (!canvas.ReserveZeroed(stride * picture.canvasHeight)) {
    return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
  }
  std::uint8_t* at = canvas.data() + stride * picture.frameY + std::size_t{4} * picture.frameX;
  PhotoOutcome outcome = DecodeFrame(picture, at, stride);
  if (outcome.result != PhotoLoadResult::kLoaded) return outcome;
  for (std::uint32_t row = 0; row < picture.canvasHeight; ++row)
    image.PlaceRow(row, canvas.data() + stride * row);
  return outcome;
}

}  // namespace

PhotoDecode DecodeWebp(PhotoInput& input, PhotoImage& image) {
  PhotoDecode decode;
  WebpPicture picture;
  decode.outcome = ReadWebpChunks(input, picture);
  if (decode.outcome.result != PhotoLoadResult::kLoaded) return decode;
  if (!image.Allocate(picture.canvasWidth, picture.canvasHeight, picture.orientation)) {
    decode.outcome = Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    return decode;
  }
  decode.outcome =
      picture.orientation == 1 ? DecodeInPlace(picture, image) : DecodeOriented(picture, image);
  // The alpha image is made from the decoded pixels: a bitstream that says
  // it has no alpha may still decode to pixels that are not opaque.
  decode.hasAlpha = true;
  if (decode.outcome.result == PhotoLoadResult::kLoaded && picture.animated) {
    decode.outcome.note = "动画WebP：只取第一帧";
  }
  return decode;
}

}  // namespace visage
