// WebP through libwebp. The file's chunks are walked first (webp_chunks.cpp);
// the frame to show is then fed to libwebp's incremental decoder as a small
// WebP of its own chunks: the headers made here, then the bitstream read from
// the file piece by piece, until the picture is complete. The pixels go
// straight into the picture's rows when it is shown as stored. The file is
// never held whole; libwebp keeps what it still needs of the bitstream.
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/byte_buffer.h"
#include "photos/photo_decoders.h"
#include "photos/webp_chunks.h"

namespace visage {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bitstream goes to libwebp in pieces of this size.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

void PutLe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> 8 * i));
}

void AppendChunk(Bytes& out, const char* fourcc, const Bytes& payload) {
  out.insert(out.end(), fourcc, fourcc + 4);
  PutLe(out, static_cast<std::uint32_t>(payload.size()), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  if (payload.size() & 1) out.push_back(0);
}

// The frame's WebP up to its bitstream's payload: the RIFF header, VP8X and
// ALPH when a lossy frame has its alpha apart, and the bitstream's chunk
// header.
Bytes FrameHead(const WebpPicture& picture) {
  Bytes chunks;
  if (!picture.alpha.empty()) {
    Bytes header = {0x10, 0, 0, 0};  // the alpha flag
    PutLe(header, picture.frameWidth - 1, 3);
    PutLe(header, picture.frameHeight - 1, 3);
    AppendChunk(chunks, "VP8X", header);
    AppendChunk(chunks, "ALPH", picture.alpha);
  }
  const char* fourcc = picture.lossless ? "VP8L" : "VP8 ";
  chunks.insert(chunks.end(), fourcc, fourcc + 4);
  PutLe(chunks, picture.bitstreamSize, 4);
  const std::uint64_t body =
      4 + chunks.size() + picture.bitstreamSize + (picture.bitstreamSize & 1);
  Bytes head = {'R', 'I', 'F', 'F'};
  PutLe(head, static_cast<std::uint32_t>(body), 4);
  head.insert(head.end(), {'W', 'E', 'B', 'P'});
  head.insert(head.end(), chunks.begin(), chunks.end());
  return head;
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

struct IDecoderDelete {
  void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};
using IDecoder = std::unique_ptr<WebPIDecoder, IDecoderDelete>;

// The frame's size as its bitstream's header says it, checked against the
// chunks' (libwebp would decode whatever size the bitstream says).
PhotoOutcome CheckFrameSize(const WebpPicture& picture, PhotoInput& input, const Bytes& head,
                            WebPBitstreamFeatures& features) {
  Bytes start = head;
  const std::size_t size = std::min<std::size_t>(picture.bitstreamSize, 64);
  start.resize(head.size() + size);
  input.Seek(picture.bitstreamAt);
  if (input.Read(start.data() + head.size(), size) < size) {
    return Refusal(PhotoLoadResult::kDamaged, kTruncatedReason);
  }
  const VP8StatusCode status = WebPGetFeatures(start.data(), start.size(), &features);
  if (status != VP8_STATUS_OK) return StatusRefusal(status);
  if (static_cast<std::uint32_t>(features.width) != picture.frameWidth ||
      static_cast<std::uint32_t>(features.height) != picture.frameHeight) {
    return Refusal(PhotoLoadResult::kDamaged, "数据有误：WebP图像与画布的大小不符");
  }
  return {};
}

// Feeds the bitstream from the file to `decoder` until the picture is
// complete, the decoder fails, or the chunk ends first.
VP8StatusCode FeedBitstream(WebPIDecoder* decoder, const WebpPicture& picture, PhotoInput& input) {
  Bytes piece(std::min<std::size_t>(kPieceBytes, picture.bitstreamSize));
  input.Seek(picture.bitstreamAt);
  VP8StatusCode status = VP8_STATUS_SUSPENDED;
  for (std::uint64_t left = picture.bitstreamSize; left > 0 && status == VP8_STATUS_SUSPENDED;) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    const std::size_t got = input.Read(piece.data(), size);
    if (got == 0) break;
    status = WebPIAppend(decoder, piece.data(), got);
    left -= got;
  }
  return status == VP8_STATUS_SUSPENDED ? VP8_STATUS_NOT_ENOUGH_DATA : status;
}

// Decodes the frame as BGRA (alpha not premultiplied) into `out`, rows
// `stride` bytes apart. The alpha chunk's bytes are let go once libwebp has
// its copy.
PhotoOutcome DecodeFrame(WebpPicture& picture, PhotoInput& input, std::uint8_t* out,
                         std::size_t stride) {
  const Bytes head = FrameHead(picture);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config))
    return Refusal(PhotoLoadResult::kUnsupported, "libwebp版本不符");
  if (PhotoOutcome checked = CheckFrameSize(picture, input, head, config.input);
      checked.result != PhotoLoadResult::kLoaded) {
    return checked;
  }
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out;
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size =
      stride * (picture.frameHeight - 1) + 4 * std::size_t{picture.frameWidth};
  const IDecoder decoder(WebPIDecode(nullptr, 0, &config));
  if (!decoder) return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
  VP8StatusCode status = WebPIAppend(decoder.get(), head.data(), head.size());
  Bytes().swap(picture.alpha);
  if (status == VP8_STATUS_SUSPENDED) status = FeedBitstream(decoder.get(), picture, input);
  return status == VP8_STATUS_OK ? PhotoOutcome{} : StatusRefusal(status);
}

bool CoversCanvas(const WebpPicture& p) {
  return p.frameWidth == p.canvasWidth && p.frameHeight == p.canvasHeight;
}

// Shown as stored: the frame goes straight into the picture's rows.
PhotoOutcome DecodeInPlace(WebpPicture& picture, PhotoInput& input, PhotoImage& image) {
  if (!CoversCanvas(picture)) image.Clear();
  std::uint8_t* at = image.Row(picture.frameY) + std::size_t{4} * picture.frameX;
  return DecodeFrame(picture, input, at, std::size_t{4} * picture.canvasWidth);
}

// Turned by its orientation: the canvas is decoded apart, then placed row by row.
PhotoOutcome DecodeOriented(WebpPicture& picture, PhotoInput& input, PhotoImage& image) {
  const std::size_t stride = std::size_t{4} * picture.canvasWidth;
  ByteBuffer canvas;
  if (!canvas.ReserveZeroed(stride * picture.canvasHeight)) {
    return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
  }
  std::uint8_t* at = canvas.data() + stride * picture.frameY + std::size_t{4} * picture.frameX;
  PhotoOutcome outcome = DecodeFrame(picture, input, at, stride);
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
  decode.outcome = picture.orientation == 1 ? DecodeInPlace(picture, input, image)
                                            : DecodeOriented(picture, input, image);
  // The alpha image is made from the decoded pixels: a bitstream that says
  // it has no alpha may still decode to pixels that are not opaque.
  decode.hasAlpha = true;
  if (decode.outcome.result == PhotoLoadResult::kLoaded && picture.animated) {
    decode.outcome.note = "动画WebP：只取第一帧";
  }
  return decode;
}

}  // namespace visage
