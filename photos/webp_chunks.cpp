#include "photos/webp_chunks.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "photos/exif_orientation.h"
#include "photos/photo_decoders.h"

namespace visage {
namespace {

constexpr std::uint8_t kFlagExif = 0x08;
constexpr std::uint8_t kFlagAnimation = 0x02;
constexpr std::size_t kMaxExifBytes = std::size_t{64} << 10;  // IFD0 lies near its start
constexpr std::size_t kFrameHeaderBytes = 16;                 // of an ANMF chunk
// No compressed frame takes more than this many bytes a pixel (a lossless
// one of pure noise stays below 5), plus room for its headers.
constexpr std::uint64_t kMaxBytesPerPixel = 8;
constexpr std::uint64_t kChunkHeadroom = std::uint64_t{1} << 20;

std::uint32_t Le24(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}
std::uint32_t Le32(const std::uint8_t* p) { return Le24(p) | std::uint32_t{p[3]} << 24; }

PhotoOutcome Damaged(const char* what) {
  return Refusal(PhotoLoadResult::kDamaged, std::string("数据有误：") + what);
}
PhotoOutcome Truncated() { return Refusal(PhotoLoadResult::kDamaged, kTruncatedReason); }

struct Chunk {
  std::string_view type;
  std::uint64_t payload = 0;  // where the payload starts
  std::uint32_t size = 0;
  char fourcc[4] = {};

  std::uint64_t end() const { return payload + size + (size & 1); }  // payloads are padded
};

// Reads the header of the chunk at the input's position, if one starts
// before `end`.
bool NextChunk(PhotoInput& input, std::uint64_t end, Chunk& chunk) {
  if (input.position() + 8 > end) return false;
  std::uint8_t header[8];
  if (input.Read(header, 8) < 8) return false;
  std::memcpy(chunk.fourcc, header, 4);
  chunk.type = std::string_view(chunk.fourcc, 4);
  chunk.size = Le32(header + 4);
  chunk.payload = input.position();
  return true;
}

// Reads a whole chunk's payload (at most `limit` bytes of it when `cut`).
PhotoOutcome ReadPayload(PhotoInput& input, const Chunk& chunk, std::uint64_t limit,
                         std::vector<std::uint8_t>& out, bool cut = false) {
  if (chunk.size > limit && !cut) return Damaged("WebP数据块大于图片所需");
  if (chunk.payload + chunk.size > input.length() && !cut) return Truncated();
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size, limit));
  out.resize(size);
  input.Seek(chunk.payload);
  if (input.Read(out.data(), size) < size) return Truncated();
  return {};
}

std::uint64_t FrameLimit(const WebpPicture& picture) {
  return kMaxBytesPerPixel * picture.frameWidth * picture.frameHeight + kChunkHeadroom;
}

// Where the bitstream lies, once it is known to be within the file and the
// frame's bounds; it is read by the decoder.
PhotoOutcome LocateBitstream(PhotoInput& input, const Chunk& chunk, WebpPicture& picture) {
  if (chunk.size > FrameLimit(picture)) return Damaged("WebP数据块大于图片所需");
  if (chunk.payload + chunk.size > input.length()) return Truncated();
  picture.lossless = chunk.type == "VP8L";
  picture.bitstreamAt = chunk.payload;
  picture.bitstreamSize = chunk.size;
  return {};
}

// The frame size a VP8 or VP8L bitstream starts with.
bool BitstreamSize(PhotoInput& input, const Chunk& chunk, std::uint32_t& width,
                   std::uint32_t& height) {
  std::uint8_t head[10];
  input.Seek(chunk.payload);
  if (chunk.size < sizeof head || input.Read(head, sizeof head) < sizeof head) return false;
  if (chunk.type == "VP8L") {
    if (head[0] != 0x2F) return false;
    const std::uint32_t bits = Le32(head + 1);
    width = (bits & 0x3FFF) + 1;
    height = (bits >> 14 & 0x3FFF) + 1;
    return true;
  }
  if (head[3] != 0x9D || head[4] != 0x01 || head[5] != 0x2A) return false;
  width = (head[6] | head[7] << 8) & 0x3FFF;
  height = (head[8] | head[9] << 8) & 0x3FFF;
  return true;
}

bool IsBitstream(const Chunk& chunk) { return chunk.type == "VP8 " || chunk.type == "VP8L"; }

// The frame's chunks between `begin` and `end`: an optional ALPH, then the
// bitstream; unknown chunks are skipped. Stops after the bitstream.
PhotoOutcome ReadFrame(PhotoInput& input, std::uint64_t begin, std::uint64_t end,
                       WebpPicture& picture) {
  input.Seek(begin);
  Chunk chunk;
  while (NextChunk(input, end, chunk)) {
    if (chunk.type == "ALPH") {
      if (PhotoOutcome o = ReadPayload(input, chunk, FrameLimit(picture), picture.alpha);
          o.result != PhotoLoadResult::kLoaded) {
        return o;
      }
    } else if (IsBitstream(chunk)) {
      PhotoOutcome outcome = LocateBitstream(input, chunk, picture);
      if (picture.lossless) picture.alpha.clear();  // VP8L carries its own alpha
      input.Seek(chunk.end());
      return outcome;
    }
    input.Seek(chunk.end());
  }
  return input.position() + 8 > input.length() ? Truncated() : Damaged("WebP帧中没有图像数据");
}

PhotoOutcome ReadSimple(PhotoInput& input, const Chunk& chunk, WebpPicture& picture) {
  if (!BitstreamSize(input, chunk, picture.frameWidth, picture.frameHeight)) {
    return chunk.payload + 10 > input.length() ? Truncated() : Damaged("WebP图像头无效");
  }
  picture.canvasWidth = picture.frameWidth;
  picture.canvasHeight = picture.frameHeight;
  if (picture.frameWidth == 0 || picture.frameHeight == 0) {
    return Damaged("WebP图像的宽度或高度为0");
  }
  if (!PhotoImage::Fits(picture.frameWidth, picture.frameHeight)) {
    return TooLargeRefusal(picture.frameWidth, picture.frameHeight);
  }
  return LocateBitstream(input, chunk, picture);
}

// An ANMF chunk's header: the frame's place and size on the canvas.
PhotoOutcome ReadFirstFrame(PhotoInput& input, const Chunk& chunk, WebpPicture& picture) {
  std::uint8_t header[kFrameHeaderBytes];
  input.Seek(chunk.payload);
  if (chunk.size < sizeof header) return Damaged("WebP动画帧头无效");
  if (input.Read(header, sizeof header) < sizeof header) return Truncated();
  picture.frameX = 2 * Le24(header);
  picture.frameY = 2 * Le24(header + 3);
  picture.frameWidth = Le24(header + 6) + 1;
  picture.frameHeight = Le24(header + 9) + 1;
  if (std::uint64_t{picture.frameX} + picture.frameWidth > picture.canvasWidth ||
      std::uint64_t{picture.frameY} + picture.frameHeight > picture.canvasHeight) {
    return Damaged("WebP动画帧超出画布");
  }
  return ReadFrame(input, chunk.payload + sizeof header, chunk.payload + chunk.size, picture);
}

// The chunks after VP8X, until the frame is read and, when the flags
// announce one, the EXIF chunk.
PhotoOutcome WalkExtended(PhotoInput& input, std::uint64_t end, std::uint8_t flags,
                          WebpPicture& picture) {
  picture.animated = (flags & kFlagAnimation) != 0;
  bool wantExif = (flags & kFlagExif) != 0;
  bool haveFrame = false;
  Chunk chunk;
  while ((!haveFrame || wantExif) && NextChunk(input, end, chunk)) {
    PhotoOutcome outcome;
    if (chunk.type == "EXIF") {
      std::vector<std::uint8_t> exif;
      outcome = ReadPayload(input, chunk, kMaxExifBytes, exif, /*cut=*/true);
      const std::span<const std::uint8_t> bytes(exif);
      picture.orientation = bytes.size() >= 4 && std::memcmp(exif.data(), "Exif", 4) == 0
                                ? ReadExifOrientation(bytes)
                                : ReadTiffOrientation(bytes);
      wantExif = false;
    } else if (!haveFrame && picture.animated && chunk.type == "ANMF") {
      outcome = ReadFirstFrame(input, chunk, picture);
      haveFrame = true;
    } else if (!haveFrame && !picture.animated && (chunk.type == "ALPH" || IsBitstream(chunk))) {
      outcome = ReadFrame(input, chunk.payload - 8, end, picture);
      haveFrame = true;
      // ReadFrame stops after the bitstream, where the walk goes on.
      if (outcome.result == PhotoLoadResult::kLoaded) continue;
      return outcome;
    }
    if (outcome.result != PhotoLoadResult::kLoaded) return outcome;
    input.Seek(chunk.end());
  }
  if (haveFrame) return {};
  if (end > input.length()) return Truncated();
  return Damaged(picture.animated ? "动画WebP中没有任何帧" : "WebP文件中没有图像数据");
}

}  // namespace

PhotoOutcome ReadWebpChunks(PhotoInput& input, WebpPicture& picture) {
  std::uint8_t riff[12];
  if (input.Read(riff, sizeof riff) < sizeof riff) return Truncated();
  const std::uint64_t end = std::uint64_t{8} + Le32(riff + 4);
  Chunk first;
  if (!NextChunk(input, end, first)) return Truncated();
  if (IsBitstream(first)) return ReadSimple(input, first, picture);
  if (first.type != "VP8X") return Damaged("WebP文件的第一个数据块无效");
  std::uint8_t header[10];
  if (first.size < sizeof header) return Damaged("WebP扩展头无效");
  if (input.Read(header, sizeof header) < sizeof header) return Truncated();
  picture.canvasWidth = Le24(header + 4) + 1;
  picture.canvasHeight = Le24(header + 7) + 1;
  if (!PhotoImage::Fits(picture.canvasWidth, picture.canvasHeight)) {
    return TooLargeRefusal(picture.canvasWidth, picture.canvasHeight);
  }
  picture.frameWidth = picture.canvasWidth;
  picture.frameHeight = picture.canvasHeight;
  input.Seek(first.end());
  return WalkExtended(input, end, header[0], picture);
}

}  // namespace visage
