#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "imaging/byte_buffer.h"
#include "photos/photo_input.h"

namespace visage {

// The photo formats Visage reads; HEIF covers HEIC and AVIF.
enum class PhotoFormat { kUnknown, kPng, kJpeg, kWebp, kHeif };

// Bytes at the start of a file enough to tell its format.
inline constexpr std::size_t kPhotoSniffBytes = 64;

// The format the file's first bytes announce.
PhotoFormat SniffPhotoFormat(std::span<const std::uint8_t> head);

// The name of a picture format Visage does not read ("TIFF", "GIF", "PSD",
// "JPEG XL"...) that the file's first bytes announce; empty for the formats
// it reads and for bytes no known format starts with.
std::string_view UnreadableFormatName(std::span<const std::uint8_t> head);

// The name of the format the first bytes announce, read or not ("PNG",
// "HEIC", "AVIF", "TIFF"...); empty when none is known.
std::string_view PhotoFormatName(std::span<const std::uint8_t> head);

// The picture formats this build reads, as messages list them
// ("BMP、PNG、JPEG、WebP、HEIC和AVIF"; without HEIC and AVIF where libheif is
// not built in).
std::string_view ReadFormatNames();

// Outcome of decoding a photo source.
enum class PhotoLoadResult {
  kLoaded,
  kReadFailed,        // the file cannot be opened or read
  kNotPicture,        // no picture format known by its first bytes
  kUnreadableFormat,  // a picture format Visage does not read; the reason is its name
  kDamaged,           // cut short or corrupt
  kUnsupported,       // a valid file of a kind this decoder does not take
  kTooLarge,          // more pixels than the limit, or more memory than granted
};

struct PhotoOutcome {
  PhotoLoadResult result = PhotoLoadResult::kLoaded;
  std::string reason;  // why, in the tool's language, for every result but kLoaded
  std::string note;    // for kLoaded: what the user should know (an animation's first frame)
};

// Decodes a PNG, JPEG, WebP, HEIC or AVIF (told apart by content; alpha kept
// where the file has it; oriented upright: EXIF for JPEG and WebP, the
// file's own transforms for HEIC and AVIF; the first frame of an animated
// WebP) into the colour image and the alpha image the BMP decoder builds:
// 32-bit top-down BMPs in memory of 54 + 4 * W * H bytes, the alpha image
// with every pixel's blue, green and red set to its alpha. The size a file
// declares is checked against kMaxSourcePixels before anything of the
// picture's size is allocated or decoded. LoadSourcePhoto streams the file,
// reading only the parts the decoder asks for. On any result but kLoaded the
// four out-parameters are left untouched. With `alphaImage` false there is no
// alpha image (empty, size 0): each pixel's alpha stays in the fourth byte of
// the colour image (255 for an opaque picture), as with LoadSourceBmp.
PhotoOutcome DecodeSourcePhoto(std::span<const std::uint8_t> file, ByteBuffer& colorBmp,
                               std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                               std::int32_t& alphaBmpSize, bool alphaImage = true);
PhotoOutcome DecodeSourcePhoto(PhotoInput& input, ByteBuffer& colorBmp, std::int32_t& colorBmpSize,
                               ByteBuffer& alphaBmp, std::int32_t& alphaBmpSize,
                               bool alphaImage = true);
PhotoOutcome LoadSourcePhoto(const std::filesystem::path& path, ByteBuffer& colorBmp,
                             std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                             std::int32_t& alphaBmpSize, bool alphaImage = true);

// True when the file is for this decoder: its content is a photo format it
// reads or a picture format it names when refusing, or its name ends in
// .png, .jpg, .jpeg, .webp, .heic, .heif or .avif and its content is not a
// BMP. False also when the file cannot be opened, which is left to the BMP
// path to refuse.
bool IsPhotoSource(const std::filesystem::path& path);

}  // namespace visage
