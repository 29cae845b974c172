/*
 * Maps check and load results to the fixed texts shown for them, and trims such texts for one-line
 * output. Messages hold views, so each text must have static storage.
 */
#include "portrait/messages.h"

#include <string>

#include "imaging/source_limits.h"

namespace visage {
namespace {

// The refusal of a BMP beyond the pixel limit, which it states.
std::string_view TooManyPixelsText() {
  // Static because the returned view would dangle if the assembled string died with the call; it
  // is built once, on first use.
  static const std::string text =
      "图片超过" + std::string(kMaxSourcePixelsText) + "的上限，无法导入！\n ";
  return text;
}

}  // namespace

std::optional<Message> CheckMessage(BmpCheckResult result) {
  switch (result) {
    case BmpCheckResult::kNotBmp:
      return Message{MessageBoxKind::kSystemError, "非BMP文件!", kErrorCaption};
    case BmpCheckResult::kDamaged:
      return Message{MessageBoxKind::kSystemError, "文件已损坏，请检查！", kErrorCaption};
    // Success and a silent refusal both give no message, so an empty result doesn't prove that the
    // check passed.
    case BmpCheckResult::kPassed:
    case BmpCheckResult::kRefusedSilently:
      break;
  }
  return std::nullopt;
}

std::optional<Message> LoadMessage(BmpLoadResult result) {
  switch (result) {
    case BmpLoadResult::kReadFailed:
      return Message{MessageBoxKind::kAppWarning, "文件读取失败！\n ", {}};
    case BmpLoadResult::kNotBmp:
      return Message{
          MessageBoxKind::kAppWarning, "只支持bmp格式图片的导入，请重新选择图片！\n ", {}};
    case BmpLoadResult::kUnsupportedDepth:
      return Message{MessageBoxKind::kAppWarning, "仅支持24位色和32位色的bmp图片！\n ", {}};
    case BmpLoadResult::kTooLarge:
      return Message{MessageBoxKind::kAppWarning, TooManyPixelsText(), {}};
    case BmpLoadResult::kLoaded:
      break;
  }
  return std::nullopt;
}

// Trims blanks and line feeds in any order from the end only: "a\nb\n " becomes "a\nb". The result
// views the caller's characters.
std::string_view OneLine(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

}  // namespace visage
