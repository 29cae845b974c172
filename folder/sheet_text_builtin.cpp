// The sheet's text where FreeType is not built in (the Windows build): the
// built-in ASCII font.
#include "folder/sheet_font.h"
#include "folder/sheet_text.h"

namespace visage {

const SheetFontFace& SheetFont() {
  static const SheetFontFace builtIn{{}, 0, kGlyphHeight * kBuiltInScale, 0};
  return builtIn;
}

int SheetLineHeight() { return kBuiltInLineHeight; }

int SheetTextWidth(std::string_view text) { return BuiltInTextWidth(text); }

void DrawSheetText(TextCanvas canvas, int left, int top, int right, std::string_view text,
                   std::uint8_t ink) {
  DrawBuiltInText(canvas, left, top, right, text, ink);
}

}  // namespace visage
