// The sheet's text with FreeType, in a CJK font fontconfig finds.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "folder/sheet_font.h"
#include "folder/sheet_text.h"

namespace visage {
namespace {

constexpr int kPixelSize = 18;
constexpr int kLineHeight = 24;
// Leaves 5 of the line's 24 pixels below the baseline for descenders.
constexpr int kBaseline = 19;               // below the top of the line
constexpr FcChar32 kChineseProbe = 0x4E2D;  // 中

// The file of a sans-serif font for simplified Chinese that has Chinese in it.
SheetFontFace FindChineseFont() {
  // The empty file name means "no font found", and each early or failed way out returns it so.
  SheetFontFace found{{}, 0, kPixelSize, kBaseline};
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* file = nullptr;
  FcCharSet* characters = nullptr;
  int index = 0;
  // Fontconfig answers with the closest font it has, even one without Chinese, so the match is
  // accepted only when its character set holds the probe.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch &&
      FcCharSetHasChar(characters, kChineseProbe)) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The string belongs to `match`, so it has to be copied before the pattern is destroyed below.
    found.file = reinterpret_cast<const char*>(file);
    found.index = index;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

// One rendered character. The coverage holds a byte for each pixel, rows top first and without
// padding. A default Glyph draws nothing and does not move the pen.
struct Glyph {
  int left = 0;  // of the bitmap, from the pen
  int top = 0;   // of the bitmap, above the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

// The font, opened once for the process; glyphs rendered once each and
// kept. FreeType's face is not thread-safe: it is used under the lock.
class Font {
 public:
  Font() : m_face(FindChineseFont()) {
    // FreeType's calls return nonzero on failure. Whichever step fails, `m_ft` ends up null, which
    // is what usable() tests, and the text functions then turn to the built-in font.
    if (m_face.file.empty() || FT_Init_FreeType(&m_library)) return;
    if (FT_New_Face(m_library, m_face.file.string().c_str(), m_face.index, &m_ft) ||
        FT_Set_Pixel_Sizes(m_ft, 0, kPixelSize)) {
      m_ft = nullptr;
      m_face.file.clear();
    }
  }
  const SheetFontFace& face() const { return m_face; }
  bool usable() const { return m_ft != nullptr; }

  // Call only when usable(). The reference stays good after the lock is released, because an entry
  // is filled in under the lock and then neither changed nor removed.
  const Glyph& GlyphOf(char32_t code) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_glyphs.find(code);
    if (found != m_glyphs.end()) return found->second;
    // The entry is made before loading, so a character that fails to load is remembered as an
    // empty glyph and not tried again.
    Glyph& glyph = m_glyphs[code];
    if (FT_Load_Char(m_ft, code, FT_LOAD_RENDER)) return glyph;
    const FT_GlyphSlot slot = m_ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // FreeType gives the advance in 64ths of a pixel: 1152 >> 6 is 18 pixels. The bitmap has to be
    // copied out, as the slot is reused by the next load.
    glyph = {slot->bitmap_left,
             slot->bitmap_top,
             static_cast<int>(bitmap.width),
             static_cast<int>(bitmap.rows),
             static_cast<int>(slot->advance.x >> 6),
             {}};
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
    // Copied row by row because `pitch`, the step between rows, can be larger than the width.
    for (int y = 0; y < glyph.rows; ++y)
      std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, glyph.width,
                  glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
    return glyph;
  }

 private:
  SheetFontFace m_face;
  FT_Library m_library = nullptr;
  FT_Face m_ft = nullptr;
  std::mutex m_mutex;
  std::map<char32_t, Glyph> m_glyphs;  // nodes stay where they are as others are added
};

// Built at the first call, so the font search is paid for only when text is first measured or
// drawn.
Font& TheFont() {
  static Font font;
  return font;
}

// The code points of UTF-8 `text`; a broken sequence gives U+FFFD.
std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Length 0 marks a continuation byte (0x80 to 0xBF) where a character should start.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    // A sequence that would run past the end of the text is broken from the start, so the loop
    // never reads beyond it.
    bool whole = length > 0 && i + length <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      // Each following byte adds six bits. For 中 (E4 B8 AD) the code goes from 0x4 to 0x138 to
      // 0x4E2D.
      code = (code << 6) | (next & 0x3F);
    }
    codes.push_back(whole ? code : 0xFFFD);
    // After a broken sequence only one byte is skipped, so a good character right behind it is
    // still read.
    i += whole ? length : 1;
  }
  return codes;
}

// Mixes one glyph into the canvas, clipped pixel by pixel. There is no check against the canvas
// width here: `right` must not exceed it, which DrawSheetText sees to.
void Blend(TextCanvas canvas, const Glyph& glyph, int penX, int baseline, int right,
           std::uint8_t ink) {
  for (int gy = 0; gy < glyph.rows; ++gy) {
    // `top` counts upwards from the baseline while rows count down: with the baseline at 19 and a
    // top of 14, the first row is 5.
    const int y = baseline - glyph.top + gy;
    if (y < 0 || y >= canvas.height) continue;
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int x = penX + glyph.left + gx;
      const int cover = glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx];
      if (x < 0 || x >= right || cover == 0) continue;
      std::uint8_t* p = canvas.rgb + (static_cast<std::size_t>(y) * canvas.width + x) * 3;
      // Adding 127 rounds to the nearest value. Full coverage gives exactly `ink`, and black ink
      // at coverage 128 turns 255 into 127.
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>((p[c] * (255 - cover) + ink * cover + 127) / 255);
    }
  }
}

}  // namespace

const SheetFontFace& SheetFont() {
  static const SheetFontFace builtIn{{}, 0, kGlyphHeight * kBuiltInScale, 0};
  return TheFont().usable() ? TheFont().face() : builtIn;
}

int SheetLineHeight() { return TheFont().usable() ? kLineHeight : kBuiltInLineHeight; }

// Adds up the same advances by which DrawSheetText moves its pen, so text measured here to fit is
// drawn whole.
int SheetTextWidth(std::string_view text) {
  Font& font = TheFont();
  if (!font.usable()) return BuiltInTextWidth(text);
  int width = 0;
  for (const char32_t code : CodePoints(text)) width += font.GlyphOf(code).advance;
  return width;
}

void DrawSheetText(TextCanvas canvas, int left, int top, int right, std::string_view text,
                   std::uint8_t ink) {
  Font& font = TheFont();
  if (!font.usable()) return DrawBuiltInText(canvas, left, top, right, text, ink);
  // Keeps Blend from writing past the end of a row into the next one.
  right = std::min(right, canvas.width);
  int pen = left;
  for (const char32_t code : CodePoints(text)) {
    const Glyph& glyph = font.GlyphOf(code);
    // Stops before the first character whose advance does not fit, rather than drawing part of it.
    if (pen + glyph.advance > right) break;
    Blend(canvas, glyph, pen, top + kBaseline, right, ink);
    pen += glyph.advance;
  }
}

}  // namespace visage
