#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "imaging/byte_buffer.h"

namespace visage {

// Outcome of the quick check made before a chosen file is shown.
enum class BmpCheckResult {
  kPassed,
  kRefusedSilently,  // no path, or the file cannot be opened or read: no message
  kNotBmp,           // the first two bytes are not "BM"
  kDamaged,          // the header's file size differs from the file's length
};

// Outcome of decoding a source file into the two in-memory BMP images.
enum class BmpLoadResult {
  kLoaded,
  kReadFailed,        // cannot be read, truncated, impossible or too large
  kNotBmp,            // the signature is not "BM"
  kUnsupportedDepth,  // not 24 or 32 bits per pixel, uncompressed
  kTooLarge,          // more pixels than kMaxSourcePixels (imaging/source_limits.h)
};

// `head` holds the file's first bytes (up to 6 are looked at; missing ones count as 0).
BmpCheckResult CheckBmpBytes(std::span<const std::uint8_t> head, std::uint64_t fileLength);
BmpCheckResult CheckBmpFile(const std::filesystem::path& path);

// Decodes into the colour image and the alpha image, each a complete 32-bit
// top-down BMP in memory of 54 + 4 * W * |H| bytes, the alpha image with every
// pixel's blue, green and red set to its alpha. On any result but kLoaded the
// four out-parameters are left untouched. LoadSourceBmp also says, when asked,
// whether the picture is opaque as IsOpaqueBmp32 would find, without a pass of
// its own over the colour image. With `alphaImage` false there is no alpha
// image (empty, size 0): each pixel's alpha stays in the fourth byte of the
// colour image (255 for a 24-bit picture), where a one-shot export reads it.
BmpLoadResult DecodeSourceBmp(std::span<const std::uint8_t> file, ByteBuffer& colorBmp,
                              std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                              std::int32_t& alphaBmpSize);
BmpLoadResult LoadSourceBmp(const std::filesystem::path& path, ByteBuffer& colorBmp,
                            std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                            std::int32_t& alphaBmpSize, bool* opaque = nullptr,
                            bool alphaImage = true);

// True when every pixel of an in-memory 32-bit BMP as the decoder builds it
// has alpha 255, so its alpha image is plain white.
bool IsOpaqueBmp32(std::span<const std::uint8_t> bmp);

}  // namespace visage
