/*
 * Draws one row of a contact sheet into an RGB buffer: the kinds' canvases side by side over a
 * checkerboard, then a text column to their right, with a thin rule at the bottom. Horizontal
 * positions all come from summing the cell widths, so the sheet's width follows the kinds table.
 * Paging needs nothing but the fixed row height.
 */
#include "folder/contact_sheet.h"

#include <algorithm>

#include "folder/sheet_text.h"

namespace visage {
namespace {

constexpr int kMargin = 8;
// Holds the tallest reduced canvas: kind 33 is 1024 high and shrinks by 4 to 256. DrawCanvas does
// not clip to this height, so a taller kind needs a larger cell or a larger shrink.
constexpr int kCellHeight = 256;
// Each kind's canvas is shown reduced by this.
constexpr int kShrink[kKindCount] = {1, 4, 1, 1, 1};
constexpr int kTextWidth = 480;
constexpr int kChecker = 8;
constexpr std::uint8_t kLight = 0xFF, kDark = 0xCC, kEmpty = 0xE8, kInk = 0x20, kQuiet = 0x80,
                       kRule = 0xA0;

int CellWidth(int kind) { return StandardKinds()[kind].outWidth / kShrink[kind]; }

// Adds up the cells before `kind`, each followed by a margin. kKindCount is a valid argument too
// and gives the column after the last cell, from which TextLeft starts.
int CellLeft(int kind) {
  int left = kMargin;
  for (int i = 0; i < kind; ++i) left += CellWidth(i) + kMargin;
  return left;
}

int TextLeft() { return CellLeft(kKindCount) + kMargin; }

// Refers to the caller's buffer, which must already have the size of a full row. Neither method
// checks its coordinates.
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
        // Canvas pixels are 4 bytes with blue first and alpha last, hence p[2 - c] below for RGB
        // output.
        const std::uint8_t* p =
            canvas.pixels() + (static_cast<std::size_t>(y * shrink + dy) * canvas.width() +
                               static_cast<std::size_t>(x) * shrink) *
                                  4;
        for (int dx = 0; dx < shrink; ++dx, p += 4) {
          // Each pixel is laid over the background before averaging; the 127 rounds to nearest.
          // Black at alpha 128 over 255 gives (255 * 127 + 127) / 255 = 127.
          const int alpha = p[3];
          for (int c = 0; c < 3; ++c)
            sum[c] += (p[2 - c] * alpha + back * (255 - alpha) + 127) / 255;
        }
      }
      std::uint8_t* out = strip.At(left + x, top + y);
      // At a shrink of 4 the mean is over 16 pixels, and adding 8 before dividing rounds it.
      const int count = shrink * shrink;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
}

// `text` cut into lines that fit the text column.
std::vector<std::string> Wrapped(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    // The loop ends only because a prefix of at least one byte is expected for text that is not
    // empty.
    const std::size_t length = FittingPrefix(text, kTextWidth);
    lines.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

}  // namespace

int SheetWidth() { return TextLeft() + kTextWidth + kMargin; }

int SheetRowHeight() { return kCellHeight + 2 * kMargin + 1; }

int SheetTextLeft() { return TextLeft(); }

int SheetTextTop() { return kMargin; }

// A row is 256 + 16 + 1 = 273 pixels high, so a page of 8000 holds 29 rows.
std::size_t SheetRowsPerPage() { return kSheetPageHeight / SheetRowHeight(); }

std::vector<std::filesystem::path> SheetPagePaths(const std::filesystem::path& sheet,
                                                  std::size_t rows) {
  // Rounds up: 30 rows give (30 + 28) / 29 = 2 pages. No rows still give one page.
  const std::size_t pages =
      std::max<std::size_t>(1, (rows + SheetRowsPerPage() - 1) / SheetRowsPerPage());
  if (pages == 1) return {sheet};
  std::vector<std::filesystem::path> paths;
  for (std::size_t page = 1; page <= pages; ++page) {
    std::filesystem::path name = sheet.stem();
    name += "-" + std::to_string(page);
    name += sheet.extension();
    std::filesystem::path path = sheet;
    path.replace_filename(name);
    paths.push_back(std::move(path));
  }
  return paths;
}

void DrawSheetRow(const SheetRow& row, std::vector<std::uint8_t>& strip) {
  // Sets size and background at once, so a buffer reused from another row keeps nothing of it.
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
  struct Line {
    std::string text;
    std::uint8_t ink;
  };
  std::vector<Line> lines = {{FittedText(row.name, kTextWidth), kInk},
                             {"编号 " + std::to_string(row.number), kInk}};
  for (std::string& line : Wrapped(row.marks)) lines.push_back({std::move(line), kInk});
  for (std::string& line : Wrapped(row.note)) lines.push_back({std::move(line), kQuiet});
  const TextCanvas canvas{strip.data(), SheetWidth(), SheetRowHeight()};
  int y = kMargin;
  for (const Line& line : lines) {
    // A line that would not fit whole is dropped with all after it, so the note, being last, is
    // cut first.
    if (y + SheetLineHeight() > kCellHeight + kMargin) break;
    DrawSheetText(canvas, TextLeft(), y, TextLeft() + kTextWidth, line.text, line.ink);
    y += SheetLineHeight();
  }
  // The rule takes the one extra pixel line that SheetRowHeight adds below the margins.
  out.Fill(0, SheetRowHeight() - 1, SheetWidth(), 1, kRule);
}

}  // namespace visage
