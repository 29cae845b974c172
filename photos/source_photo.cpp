#include "photos/source_photo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "imaging/file_io.h"
#include "photos/photo_decoders.h"

namespace visage {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};

// No PNG or JPEG the images could hold is larger: even stored uncompressed at
// 16 bits per channel a picture of the largest size takes about 4 GiB.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{5} << 30;

bool StartsWith(std::span<const std::uint8_t> head, std::span<const std::uint8_t> signature) {
  return head.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), head.begin());
}

bool HasPhotoExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

PhotoOutcome Refusal(PhotoLoadResult result, std::string reason) {
  return {result, std::move(reason)};
}

PhotoOutcome TooLargeRefusal(std::uint64_t width, std::uint64_t height) {
  return Refusal(PhotoLoadResult::kTooLarge, std::to_string(width) + "×" + std::to_string(height) +
                                                 "像素，超出32位图片的大小上限");
}

PhotoFormat SniffPhotoFormat(std::span<const std::uint8_t> head) {
  if (StartsWith(head, kPngSignature)) return PhotoFormat::kPng;
  if (StartsWith(head, kJpegSignature)) return PhotoFormat::kJpeg;
  return PhotoFormat::kUnknown;
}

PhotoOutcome DecodeSourcePhoto(std::span<const std::uint8_t> file, ByteBuffer& colorBmp,
                               std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                               std::int32_t& alphaBmpSize) {
  PhotoImage image;
  PhotoDecode decode;
  switch (SniffPhotoFormat(file)) {
    case PhotoFormat::kPng:
      decode = DecodePng(file, image);
      break;
    case PhotoFormat::kJpeg:
      decode = DecodeJpeg(file, image);
      break;
    case PhotoFormat::kUnknown:
      return Refusal(PhotoLoadResult::kNotPicture, "不是PNG或JPEG图片");
  }
  if (decode.outcome.result == PhotoLoadResult::kLoaded) {
    image.Finish(decode.hasAlpha, colorBmp, colorBmpSize, alphaBmp, alphaBmpSize);
  }
  return decode.outcome;
}

PhotoOutcome LoadSourcePhoto(const std::filesystem::path& path, ByteBuffer& colorBmp,
                             std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
                             std::int32_t& alphaBmpSize) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid()) return Refusal(PhotoLoadResult::kReadFailed, "无法打开文件");
  if (length > kMaxFileBytes) return Refusal(PhotoLoadResult::kTooLarge, "文件超过5 GiB");
  if (length == 0) return Refusal(PhotoLoadResult::kNotPicture, "文件为空");
  ByteBuffer bytes = ByteBuffer::Allocate(static_cast<std::size_t>(length));
  if (bytes.empty()) return Refusal(PhotoLoadResult::kTooLarge, "内存不足，无法读入文件");
  const std::ptrdiff_t got = ReadAt(file.get(), bytes.data(), bytes.size(), 0);
  if (got < 0) return Refusal(PhotoLoadResult::kReadFailed, "读取文件时出错");
  // A file that shrank since it was measured is decoded as far as it goes.
  return DecodeSourcePhoto({bytes.data(), static_cast<std::size_t>(got)}, colorBmp, colorBmpSize,
                           alphaBmp, alphaBmpSize);
}

bool IsPhotoSource(const std::filesystem::path& path) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid()) return false;
  std::array<std::uint8_t, kPhotoSniffBytes> head{};
  const std::ptrdiff_t got = ReadAt(file.get(), head.data(), head.size(), 0);
  if (got < 0) return false;
  const std::span<const std::uint8_t> start(head.data(), static_cast<std::size_t>(got));
  if (SniffPhotoFormat(start) != PhotoFormat::kUnknown) return true;
  const bool bmp = start.size() >= 2 && start[0] == 'B' && start[1] == 'M';
  return !bmp && HasPhotoExtension(path);
}

}  // namespace visage
