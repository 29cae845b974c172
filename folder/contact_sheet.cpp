#include "folder/contact_sheet.h"

#include <algorithm>

#include "folder/sheet_font.h"

namespace visage {
namespace {

constexpr int kMargin = 8;
constexpr int kCellHeight = 256;
// Each kind's canvas is shown reduced by this.
constexpr int kShrink[kKindCount] = {1, 4, 1, 1, 1};
constexpr int kTextScale = 2;
constexpr int kTextColumns = 40;
constexpr int kAdvance = (kGlyphWidth + 1) * kTextScale;
constexpr int kLineHeight = (kGlyphHeight + 1) * kTextScale;
constexpr int kChecker = 8;
constexpr std::uint8_t kLight = 0xFF, kDark = 0xCC, kEmpty = 0xE8, kInk = 0x20, kRule = 0xA0;

int CellWidth(int kind) { return StandardKinds()[kind].outWidth / kShrink[kind]; }

int CellLeft(int kind) {
  int left = kMargin;
  for (int i = 0; i < kind; ++i) left += CellWidth(i) + kMargin;
  return left;
}

int TextLeft() { return CellLeft(kKindCount) + kMargin; }

struct Strip {
  std::vector<std::uint8_t>& rgb;
  std::uint8_t* At(int x, int y) {
    return rgb.data() + (static_cast<std::size_t>(y) * SheetWidth() + x) * 3;
  }
  void Fill(int x, int y, int width, int height, std::uint8_t gray) {
    for (int row = y; row < y + height; ++row) std::fill_n(At(x, row), width * 3, gray);
  }
};

// The canvas of kind `kind` over a checkerboard, reduced by its shrink.
void DrawCanvas(Strip& strip, int kind, const raster::Bitmap& canvas) {
  const int shrink = kShrink[kind];
  const int width = canvas.width() / shrink, height = canvas.height() / shrink;
  const int left = CellLeft(kind), top = kMargin;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int back = ((x / kChecker + y / kChecker) % 2) ? kDark : kLight;
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < shrink; ++dy) {
        const std::uint8_t* p =
            canvas.pixels() + (static_cast<std::size_t>(y * shrink + dy) * canvas.width() +
                               static_cast<std::size_t>(x) * shrink) *
                                  4;
        for (int dx = 0; dx < shrink; ++dx, p += 4) {
          const int alpha = p[3];
          for (int c = 0; c < 3; ++c)
            sum[c] += (p[2 - c] * alpha + back * (255 - alpha) + 127) / 255;
        }
      }
      std::uint8_t* out = strip.At(left + x, top + y);
      const int count = shrink * shrink;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
}

void DrawText(Strip& strip, int x, int y, const std::string& text) {
  for (const char c : text) {
    const auto& glyph = GlyphOf(c);
    for (int gy = 0; gy < kGlyphHeight; ++gy)
      for (int gx = 0; gx < kGlyphWidth; ++gx)
        if (glyph[gy] & (0x10 >> gx))
          strip.Fill(x + gx * kTextScale, y + gy * kTextScale, kTextScale, kTextScale, kInk);
    x += kAdvance;
  }
}

// `text` cut into lines of at most kTextColumns characters, at blanks where it can.
std::vector<std::string> Wrapped(const std::string& text) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > static_cast<std::size_t>(kTextColumns)) {
    std::size_t cut = rest.rfind(' ', kTextColumns);
    if (cut == std::string::npos || cut == 0) cut = kTextColumns;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
  }
  if (!rest.empty()) lines.push_back(rest);
  return lines;
}

}  // namespace

int SheetWidth() { return TextLeft() + kTextColumns * kAdvance + kMargin; }

int SheetRowHeight() { return kCellHeight + 2 * kMargin + 1; }

int SheetTextLeft() { return TextLeft(); }

void DrawSheetRow(const SheetRow& row, std::vector<std::uint8_t>& strip) {
  strip.assign(static_cast<std::size_t>(SheetWidth()) * SheetRowHeight() * 3, kLight);
  Strip out{strip};
  for (int kind = 0; kind < kKindCount; ++kind) {
    const raster::Bitmap* canvas = row.canvases ? &(*row.canvases)[kind] : nullptr;
    if (canvas && !canvas->empty()) {
      DrawCanvas(out, kind, *canvas);
    } else {
      const PortraitKind& size = StandardKinds()[kind];
      out.Fill(CellLeft(kind), kMargin, CellWidth(kind),
               std::min(kCellHeight, size.outHeight / kShrink[kind]), kEmpty);
    }
  }
  std::string name = PrintableAscii(row.name);
  if (name.size() > static_cast<std::size_t>(kTextColumns))
    name = name.substr(0, kTextColumns - 3) + "...";
  std::vector<std::string> lines = {name, "No. " + std::to_string(row.number)};
  for (std::string& line : Wrapped(row.marks)) lines.push_back(std::move(line));
  int y = kMargin;
  for (const std::string& line : lines) {
    if (y + kLineHeight > kCellHeight + kMargin) break;
    DrawText(out, TextLeft(), y, line);
    y += kLineHeight;
  }
  out.Fill(0, SheetRowHeight() - 1, SheetWidth(), 1, kRule);
}

}  // namespace visage
