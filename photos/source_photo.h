#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "imaging/byte_buffer.h"

namespace visage {

enum class PhotoFormat { kUnknown, kPng, kJpeg };

// Bytes at the start of a file enough to tell its format.
inline constexpr std::size_t kPhotoSniffBytes = 8;

// The format the file's first bytes announce.
PhotoFormat SniffPhotoFormat(std::span<const std::uint8_t> head);

// Outcome of decoding a PNG or JPEG source.
enum class PhotoLoadResult {
  kLoaded,
  kReadFailed,   // the file cannot be opened or read
  kNotPicture,   // neither PNG nor JPEG
  kDamaged,      // cut short or corrupt
  kUnsupported,  // a valid file of a kind this decoder does not take
  kTooLarge,     // the picture's size exceeds the images' 32-bit size or the memory granted
};

struct PhotoOutcome {
  PhotoLoadResult result = PhotoLoadResult::kLoaded;
  std::string reason;  // why, in the tool's language, for every result but kLoaded
};

// Decodes a PNG (alpha kept) or JPEG (opaque, EXIF orientation applied) into
// the colour image and the alpha image the BMP decoder builds: 32-bit
// top-down BMPs in memory of 54 + 4 * W * H bytes, the alpha image with every
// pixel's blue, green and red set to its alpha. Sizes are checked against the
// limit before anything of the picture's size is allocated. On any result but
// kLoaded the four out-parameters are left untouched.
PhotoOutcome DecodeSourcePhoto(std::span<const std::uint8_t> file, ByteBuffer& colorBmp,
                               std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                               std::int32_t& alphaBmpSize);
PhotoOutcome LoadSourcePhoto(const std::filesystem::path& path, ByteBuffer& colorBmp,
                             std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                             std::int32_t& alphaBmpSize);

// True when the file is for this decoder: its content is PNG or JPEG, or its
// name ends in .png, .jpg or .jpeg and its content is not a BMP. False also
// when the file cannot be opened, which is left to the BMP path to refuse.
bool IsPhotoSource(const std::filesystem::path& path);

}  // namespace visage
