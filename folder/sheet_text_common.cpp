/*
 * Cuts text to a pixel width at whole characters, measuring with whichever SheetTextWidth is built
 * in.
 */
#include "folder/sheet_text.h"

#include <algorithm>

namespace visage {
namespace {

// The byte length of the UTF-8 character starting with `lead`.
std::size_t CharLength(unsigned char lead) {
  // A stray continuation byte counts as one, so the loop in FittingPrefix always moves on.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::size_t FittingPrefix(std::string_view text, int width) {
  std::size_t end = 0;
  while (end < text.size()) {
    // A character cut off by the end of the text stops at that end.
    const std::size_t next =
        std::min(text.size(), end + CharLength(static_cast<unsigned char>(text[end])));
    if (end > 0 && SheetTextWidth(text.substr(0, next)) > width) break;
    end = next;
  }
  return end;
}

std::string FittedText(std::string_view text, int width) {
  if (SheetTextWidth(text) <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "…";
  // The ellipsis's own width is set aside first.
  const std::size_t kept = FittingPrefix(text, width - SheetTextWidth(kEllipsis));
  return std::string(text.substr(0, kept)) + std::string(kEllipsis);
}

}  // namespace visage
