#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace visage {

// Where a contact sheet's text is drawn: 8-bit RGB pixels, rows top-down.
struct TextCanvas {
  std::uint8_t* rgb = nullptr;
  int width = 0;
  int height = 0;
};

// The font the sheet writes with: a CJK font found through fontconfig, so
// Chinese names and marks show; the built-in ASCII font where there is none
// (and on Windows), which shows each other character as '?'.
struct SheetFontFace {
  std::filesystem::path file;  // empty: the built-in font
  int index = 0;               // of the face in a collection (.ttc)
  int pixelSize = 0;           // the em's size in pixels
  int baseline = 0;            // of a line, below its top
};
const SheetFontFace& SheetFont();

// The height of one line of sheet text, in pixels.
int SheetLineHeight();
// How wide `text` (UTF-8) draws, in pixels.
int SheetTextWidth(std::string_view text);
// Draws `text` in `ink` over what `canvas` holds, the top of its line at
// `top`, its pen starting at `left`; nothing beyond `right` or the canvas.
void DrawSheetText(TextCanvas canvas, int left, int top, int right, std::string_view text,
                   std::uint8_t ink);

// `text` cut to fit `width` pixels, ending in "…" when cut.
std::string FittedText(std::string_view text, int width);
// The length of the longest start of `text` (whole UTF-8 characters) that
// fits `width` pixels; at least one character.
std::size_t FittingPrefix(std::string_view text, int width);

}  // namespace visage
