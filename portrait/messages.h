#pragma once

#include <optional>
#include <string_view>

#include "imaging/source_bmp.h"

namespace visage {

enum class MessageBoxKind {
  kSystemError,  // plain box without owner, caption "错误!", OK, no icon
  kAppWarning,   // the application's box: owned by the dialog, titled with the application's name,
                 // warning icon
  kDialog,       // a box of the main dialog with its own caption
};

// A fixed text and the box it is shown in.
struct Message {
  MessageBoxKind kind;
  std::string_view text;
  std::string_view caption;  // empty for kAppWarning
};

inline constexpr std::string_view kErrorCaption = "错误!";
inline constexpr std::string_view kWarningCaption = "警告!";
inline constexpr std::string_view kAbandonQuestion = "文件未编辑完成，确认放弃编辑吗?";

// The message a refused check or decode shows; nothing for a silent refusal
// or success.
std::optional<Message> CheckMessage(BmpCheckResult result);
std::optional<Message> LoadMessage(BmpLoadResult result);

// The text as one line: without the trailing line feed and blank the
// application's boxes carry.
std::string_view OneLine(std::string_view text);

}  // namespace visage
