/*
 * Turns a photo, from a path or from memory, into the colour and alpha BMPs, choosing the decoder
 * by content rather than by file name. Both entry points wrap their source in a PhotoInput and
 * meet in one DecodeSourcePhoto. There the chosen decoder fills a PhotoImage, which writes the
 * caller's buffers only after success; a failure comes back as a PhotoOutcome instead.
 * IsPhotoSource stands apart: it opens the file itself and decides from the first bytes, then the
 * extension, without decoding.
 */
#include "photos/source_photo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "imaging/file_io.h"
#include "imaging/source_limits.h"
#include "photos/photo_decoders.h"

namespace visage {
namespace {

bool HasPhotoExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Lower-cased so that "A.JPG" matches ".jpg". The lambda takes unsigned char because tolower is
  // undefined for negative values other than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* photo : {".png", ".jpg", ".jpeg", ".webp", ".heic", ".heif", ".avif"})
    if (extension == photo) return true;
  return false;
}

PhotoDecode DecodeByFormat(PhotoInput& input, PhotoImage& image) {
  std::array<std::uint8_t, kPhotoSniffBytes> head{};
  // The span covers only the bytes read, so the zeros padding `head` after a short file are not
  // sniffed as content.
  const std::span<const std::uint8_t> start(head.data(), input.Read(head.data(), head.size()));
  // The decoders read the file from its start, signature included.
  input.Seek(0);
  // Checked before the sniff, or a failed read that gave no bytes would be reported as an empty
  // file.
  if (input.failed()) return {Refusal(PhotoLoadResult::kReadFailed, "读取文件时出错")};
  switch (SniffPhotoFormat(start)) {
    case PhotoFormat::kPng:
      return DecodePng(input, image);
    case PhotoFormat::kJpeg:
      return DecodeJpeg(input, image);
    case PhotoFormat::kWebp:
      return DecodeWebp(input, image);
    case PhotoFormat::kHeif:
      return DecodeHeif(input, image);
    case PhotoFormat::kUnknown:
      break;
  }
  if (start.empty()) return {Refusal(PhotoLoadResult::kNotPicture, "文件为空")};
  const std::string_view name = UnreadableFormatName(start);
  // The reason is the bare name, such as "GIF", with no sentence around it.
  if (!name.empty()) return {Refusal(PhotoLoadResult::kUnreadableFormat, std::string(name))};
  return {Refusal(PhotoLoadResult::kNotPicture, "不是可识别的图片格式")};
}

}  // namespace

PhotoOutcome Refusal(PhotoLoadResult result, std::string reason) {
  return {result, std::move(reason), {}};
}

PhotoOutcome TooLargeRefusal(std::uint64_t width, std::uint64_t height) {
  return Refusal(PhotoLoadResult::kTooLarge, std::to_string(width) + "×" + std::to_string(height) +
                                                 "像素，超过" + std::string(kMaxSourcePixelsText) +
                                                 "的上限");
}

PhotoOutcome DecodeSourcePhoto(PhotoInput& input, ByteBuffer& colorBmp, std::int32_t& colorBmpSize,
                               ByteBuffer& alphaBmp, std::int32_t& alphaBmpSize, bool alphaImage) {
  PhotoImage image(alphaImage);
  const PhotoDecode decode = DecodeByFormat(input, image);
  // A read that failed looks to a decoder like a file cut short.
  if (input.failed()) return Refusal(PhotoLoadResult::kReadFailed, "读取文件时出错");
  // Finish is the one step that touches the out-parameters, so each refusal leaves them alone.
  if (decode.outcome.result == PhotoLoadResult::kLoaded) {
    image.Finish(decode.hasAlpha, colorBmp, colorBmpSize, alphaBmp, alphaBmpSize);
  }
  return decode.outcome;
}

PhotoOutcome DecodeSourcePhoto(std::span<const std::uint8_t> file, ByteBuffer& colorBmp,
                               std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                               std::int32_t& alphaBmpSize, bool alphaImage) {
  PhotoInput input(file);
  return DecodeSourcePhoto(input, colorBmp, colorBmpSize, alphaBmp, alphaBmpSize, alphaImage);
}

PhotoOutcome LoadSourcePhoto(const std::filesystem::path& path, ByteBuffer& colorBmp,
                             std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                             std::int32_t& alphaBmpSize, bool alphaImage) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid()) return Refusal(PhotoLoadResult::kReadFailed, "无法打开文件");
  // The input works on the descriptor `file` holds, so `file` is declared first and outlives it.
  PhotoInput input(file.get(), length);
  return DecodeSourcePhoto(input, colorBmp, colorBmpSize, alphaBmp, alphaBmpSize, alphaImage);
}

bool IsPhotoSource(const std::filesystem::path& path) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid()) return false;
  std::array<std::uint8_t, kPhotoSniffBytes> head{};
  const std::ptrdiff_t got = ReadAt(file.get(), head.data(), head.size(), 0);
  // Must come before the cast below, which would turn -1 into a huge length.
  if (got < 0) return false;
  const std::span<const std::uint8_t> start(head.data(), static_cast<std::size_t>(got));
  // Formats that are only named count too: a GIF is accepted here so that decoding can refuse it
  // by name.
  if (!PhotoFormatName(start).empty()) return true;
  const bool bmp = start.size() >= 2 && start[0] == 'B' && start[1] == 'M';
  // The extension decides only when the content is unknown. An empty "a.png" gives true and is
  // later refused as empty, while a BMP named "a.png" gives false.
  return !bmp && HasPhotoExtension(path);
}

}  // namespace visage
