/*
 * Decodes a source file into the color and alpha buffers of a SourcePicture and words any refusal
 * as text. LoadSourcePicture() sends photos to the photo decoder and the rest to LoadBmp(). Both
 * ways answer with a string in which empty means success.
 */
#include "editing/source_picture.h"

#include "editing/messages.h"
#include "imaging/source_bmp.h"

namespace visage {
namespace {

// Checks the file before decoding it, so one refused by the check leaves `picture` untouched. A
// silent refusal gets its text here, while other refusals take the one-line form of their message.
std::string LoadBmp(const std::filesystem::path& path, SourcePicture& picture) {
  const BmpCheckResult check = CheckBmpFile(path);
  if (check == BmpCheckResult::kRefusedSilently) return "无法打开文件 " + path.string();
  if (const auto message = CheckMessage(check)) return std::string(OneLine(message->text));
  const BmpLoadResult load = LoadSourceBmp(path, picture.colorBmp, picture.colorBmpSize,
                                           picture.alphaBmp, picture.alphaBmpSize);
  if (const auto message = LoadMessage(load)) return std::string(OneLine(message->text));
  return {};
}

}  // namespace

std::string PhotoMessageText(const PhotoOutcome& outcome, const std::filesystem::path& path) {
  const std::string file = path.string();
  const std::string reason = "（" + outcome.reason + "）";
  switch (outcome.result) {
    case PhotoLoadResult::kReadFailed:
      return "文件读取失败：" + file + reason;
    case PhotoLoadResult::kNotPicture:
      return "不是图片文件：" + file + "（只支持BMP、PNG和JPEG图片）";
    case PhotoLoadResult::kDamaged:
      return "图片文件已损坏：" + file + reason;
    case PhotoLoadResult::kUnsupported:
      return "不支持的图片：" + file + reason;
    case PhotoLoadResult::kTooLarge:
      return "图片太大：" + file + reason;
    // A loaded photo falls through to the empty string, which LoadSourcePicture() passes on as
    // success.
    case PhotoLoadResult::kLoaded:
      break;
  }
  return {};
}

std::string LoadSourcePicture(const std::filesystem::path& path, SourcePicture& picture) {
  if (!IsPhotoSource(path)) return LoadBmp(path, picture);
  const PhotoOutcome outcome = LoadSourcePhoto(path, picture.colorBmp, picture.colorBmpSize,
                                               picture.alphaBmp, picture.alphaBmpSize);
  return PhotoMessageText(outcome, path);
}

}  // namespace visage
