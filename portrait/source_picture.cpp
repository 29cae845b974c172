/*
 * Loads a source of either family, photo or BMP, into the same pair of in-memory images, and words
 * the refusals. LoadSourcePicture picks the decoder; each path ends in nothing on success or in a
 * Failure with the path and a one-line reason. AlphaImageOf later hides from drawing code whether
 * a separate alpha image was made.
 */
#include "portrait/source_picture.h"

#include <utility>

#include "imaging/file_io.h"
#include "imaging/source_bmp.h"
#include "portrait/messages.h"

namespace visage {
namespace {

std::optional<Failure> LoadBmp(const std::filesystem::path& path, SourcePicture& picture,
                               bool alphaImage) {
  const BmpCheckResult check = CheckBmpFile(path);
  // This result carries no message of its own, so the reason is sought here: no name given, then
  // what the file system says, then a general "cannot be read".
  if (check == BmpCheckResult::kRefusedSilently) {
    std::string reason = path.empty() ? "未给出文件名" : ReadRefusalReason(path);
    if (reason.empty()) reason = "无法读取";
    return Failure{path.string(), std::move(reason)};
  }
  if (const auto message = CheckMessage(check)) {
    return Failure{path.string(), std::string(OneLine(message->text))};
  }
  // Runs only after the check has passed; the decoder fills the buffers, their sizes and the
  // opaque flag together.
  const BmpLoadResult load =
      LoadSourceBmp(path, picture.colorBmp, picture.colorBmpSize, picture.alphaBmp,
                    picture.alphaBmpSize, &picture.opaque, alphaImage);
  if (const auto message = LoadMessage(load)) {
    return Failure{path.string(), std::string(OneLine(message->text))};
  }
  return std::nullopt;
}

// What each refusal is called, before the file's name or the reason.
std::string RefusalKind(PhotoLoadResult result) {
  switch (result) {
    case PhotoLoadResult::kReadFailed:
      return "文件读取失败";
    case PhotoLoadResult::kNotPicture:
      return "不是图片文件";
    case PhotoLoadResult::kUnreadableFormat:
      return "不支持的图片格式";
    case PhotoLoadResult::kDamaged:
      return "图片文件已损坏";
    case PhotoLoadResult::kUnsupported:
      return "不支持的图片";
    case PhotoLoadResult::kTooLarge:
      return "图片太大";
    // Not a refusal, so it falls through to the empty text. Without a default case, the compiler
    // can warn when a new result is not handled.
    case PhotoLoadResult::kLoaded:
      break;
  }
  return {};
}

std::string ReadFormats() { return "（只支持" + std::string(ReadFormatNames()) + "图片）"; }

std::string Reason(const PhotoOutcome& outcome) {
  // For a file that is no picture, the list of readable formats replaces the decoder's reason.
  if (outcome.result == PhotoLoadResult::kNotPicture) return ReadFormats();
  return "（" + outcome.reason + "）";
}

}  // namespace

std::string PhotoRefusalText(const PhotoOutcome& outcome) {
  // A format that is known but not read is named: "不支持的图片格式：TIFF".
  if (outcome.result == PhotoLoadResult::kUnreadableFormat) {
    return RefusalKind(outcome.result) + "：" + outcome.reason + ReadFormats();
  }
  return RefusalKind(outcome.result) + Reason(outcome);
}

std::string PhotoMessageText(const PhotoOutcome& outcome, const std::filesystem::path& path) {
  // Here the refusal already holds a colon and the format's name, so the path goes on a line of
  // its own. Other refusals put the path between kind and reason.
  if (outcome.result == PhotoLoadResult::kUnreadableFormat) {
    return PhotoRefusalText(outcome) + "\n" + path.string();
  }
  return RefusalKind(outcome.result) + "：" + path.string() + Reason(outcome);
}

raster::Image AlphaImageOf(const SourcePicture& picture, const raster::Image& colour,
                           raster::ImageReuse reuse) {
  // An empty alpha buffer is how a picture loaded with `alphaImage` false is recognised; `reuse`
  // plays no part in this case.
  if (picture.alphaBmp.empty()) return raster::Image::AlphaAsGrayOf(colour);
  return raster::Image::FromBmp32(picture.alphaBmp.data(), picture.alphaBmp.size(),
                                  raster::ImageTone::kGray, reuse);
}

std::optional<Failure> LoadSourcePicture(const std::filesystem::path& path, SourcePicture& picture,
                                         bool alphaImage) {
  if (!IsPhotoSource(path)) return LoadBmp(path, picture, alphaImage);
  const PhotoOutcome outcome = LoadSourcePhoto(path, picture.colorBmp, picture.colorBmpSize,
                                               picture.alphaBmp, picture.alphaBmpSize, alphaImage);
  if (outcome.result == PhotoLoadResult::kLoaded) {
    // The photo decoder is not handed the opaque flag, unlike the BMP one, so it is worked out
    // from the colour image.
    picture.opaque = IsOpaqueBmp32({picture.colorBmp.data(), picture.colorBmp.size()});
    picture.note = outcome.note;
    return std::nullopt;
  }
  return Failure{path.string(), PhotoRefusalText(outcome)};
}

}  // namespace visage
