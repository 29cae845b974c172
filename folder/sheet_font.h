#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace visage {

// A 5 x 7 bitmap font of the printable ASCII characters, with two rows below
// for descenders, for the few words a contact sheet writes beside its pictures.
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 9;

// The rows of `c`, top first, bit 4 the leftmost pixel; '?' for anything
// outside printable ASCII.
const std::array<std::uint8_t, kGlyphHeight>& GlyphOf(char c);

// `text` (UTF-8) as the font can show it: each character outside printable
// ASCII becomes one '?'.
std::string PrintableAscii(std::string_view text);

// The built-in font drawn twice its size: the line height and the advance
// of every character, in pixels.
inline constexpr int kBuiltInScale = 2;
inline constexpr int kBuiltInLineHeight = (kGlyphHeight + 1) * kBuiltInScale;
inline constexpr int kBuiltInAdvance = (kGlyphWidth + 1) * kBuiltInScale;

struct TextCanvas;
// SheetTextWidth and DrawSheetText (sheet_text.h) with the built-in font.
int BuiltInTextWidth(std::string_view text);
void DrawBuiltInText(TextCanvas canvas, int left, int top, int right, std::string_view text,
                     std::uint8_t ink);

}  // namespace visage
