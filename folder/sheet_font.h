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

}  // namespace visage
