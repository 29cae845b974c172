// The sheet's text against the same words drawn here, glyph by glyph, with
// FreeType and the font the sheet uses.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cli/cli.h"
#include "cli/portrait_job.h"
#include "cli_fixture.h"
#include "folder/contact_sheet.h"
#include "folder/folder_pictures.h"
#include "folder/folder_search.h"
#include "folder/sheet_text.h"
#include "imaging/utf8_path.h"
#include "photos/source_photo.h"
#include "review_fixtures.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kFace = fs::path(VISAGE_PLACING_FIXTURES) / "astronaut_face.bmp";
constexpr std::uint8_t kInk = 0x20, kQuiet = 0x80;

// Gray pixels, rows top-down.
struct Gray {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::u32string Utf32(const std::string& text) {
  std::u32string codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) code = (code << 6) | (text[i + k] & 0x3F);
    codes.push_back(code);
    i += length;
  }
  return codes;
}

// One line of `text` in `ink` on white, the pen from the left edge, as wide
// as the sheet's text column; a glyph that would pass the edge ends it.
Gray LineOf(const std::string& text, std::uint8_t ink, int width) {
  const SheetFontFace& font = SheetFont();
  Gray line{width, SheetLineHeight(), {}};
  line.pixels.assign(static_cast<std::size_t>(line.width) * line.height, 0xFF);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, font.file.string().c_str(), font.index, &face), 0);
  EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, font.pixelSize), 0);
  int pen = 0;
  for (const char32_t code : Utf32(text)) {
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER), 0);
    const FT_GlyphSlot glyph = face->glyph;
    if (pen + (glyph->advance.x >> 6) > width) break;
    for (unsigned gy = 0; gy < glyph->bitmap.rows; ++gy) {
      const int y = font.baseline - glyph->bitmap_top + static_cast<int>(gy);
      for (unsigned gx = 0; gx < glyph->bitmap.width; ++gx) {
        const int x = pen + glyph->bitmap_left + static_cast<int>(gx);
        const int cover = glyph->bitmap.buffer[gy * glyph->bitmap.pitch + gx];
        if (x < 0 || x >= width || y < 0 || y >= line.height) continue;
        std::uint8_t& p = line.pixels[static_cast<std::size_t>(y) * width + x];
        p = static_cast<std::uint8_t>((p * (255 - cover) + ink * cover + 127) / 255);
      }
    }
    pen += static_cast<int>(glyph->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return line;
}

// The sheet as gray pixels (its text is gray on white).
Gray ReadSheet(const fs::path& file) {
  ByteBuffer bmp, alpha;
  std::int32_t size = 0, alphaSize = 0;
  Gray sheet;
  if (LoadSourcePhoto(file, bmp, size, alpha, alphaSize).result != PhotoLoadResult::kLoaded)
    return sheet;
  std::memcpy(&sheet.width, bmp.data() + 18, 4);
  std::memcpy(&sheet.height, bmp.data() + 22, 4);
  sheet.height = -sheet.height;
  for (std::size_t i = 54; i + 4 <= bmp.size(); i += 4) sheet.pixels.push_back(bmp.data()[i]);
  return sheet;
}

// Line `line` of the text of row `row` of `sheet`, as wide as `expected`.
Gray TextLine(const Gray& sheet, int row, int line, int width) {
  Gray cut{width, SheetLineHeight(), {}};
  const int top = row * SheetRowHeight() + SheetTextTop() + line * SheetLineHeight();
  for (int y = 0; y < cut.height; ++y)
    for (int x = 0; x < width; ++x) cut.pixels.push_back(sheet.At(SheetTextLeft() + x, top + y));
  return cut;
}

int Darkest(const Gray& gray) { return *std::min_element(gray.pixels.begin(), gray.pixels.end()); }

class SheetTextTest : public CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    ASSERT_FALSE(SheetFont().file.empty()) << "no CJK font: install fonts-noto-cjk";
  }
  static constexpr int kColumn = 480;
};

TEST_F(SheetTextTest, AChineseNameIsDrawnInTheSheetsFont) {
  const fs::path photos = m_dir / "照片";
  fs::create_directories(photos);
  const std::string name = "张三的照片（正面）.bmp";
  fs::copy_file(kFace, photos / PathFromUtf8(name));
  const fs::path sheet = m_dir / "sheet.png";
  ASSERT_EQ(Run({"review", Utf8FromPath(photos), "--sheet", sheet.string()}), cli::kExitOk)
      << m_err;
  const Gray shown = ReadSheet(sheet);
  ASSERT_EQ(shown.height, SheetRowHeight());
  const Gray expected = LineOf(name, kInk, kColumn);
  EXPECT_LT(Darkest(expected), 0x60) << "the name has ink";
  EXPECT_EQ(TextLine(shown, 0, 0, kColumn).pixels, expected.pixels);
  EXPECT_EQ(TextLine(shown, 0, 1, kColumn).pixels, LineOf("编号 1", kInk, kColumn).pixels);
  EXPECT_NE(LineOf("张三", kInk, kColumn).pixels, LineOf("李四", kInk, kColumn).pixels);
}

// The fixture rows on the sheet: a marked row's third line holds its marks
// in the list's words, in full ink; an unmarked row's holds only its note,
// in quiet ink.
TEST_F(SheetTextTest, TheSheetCarriesTheListsMarks) {
  const std::vector<FixtureRow> rows = WriteReviewFixtures(kFace, m_dir / "photos");
  const fs::path sheet = m_dir / "sheet.png";
  ASSERT_EQ(Run({"review", (m_dir / "photos").string(), "--sheet", sheet.string()}), cli::kExitOk)
      << m_err;
  const Gray shown = ReadSheet(sheet);
  ASSERT_EQ(shown.height, static_cast<int>(rows.size()) * SheetRowHeight());
  FolderReview review(*ListFolderPictures(m_dir / "photos"), 1, m_dir / "BMPOUT");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    review.Arrive(i, SearchPicture(review.row(i).path, cli::SharedFaceFinder()));
    const ReviewRow& row = review.row(i);
    SCOPED_TRACE(row.name + ": " + MarkText(row));
    const bool marked = rows[i].must != 0;
    const Gray line = TextLine(shown, static_cast<int>(i), 2, kColumn);
    EXPECT_EQ(
        line.pixels,
        LineOf(marked ? MarkText(row) : NoteText(row), marked ? kInk : kQuiet, kColumn).pixels);
    EXPECT_EQ(Darkest(line) < 0x60, marked);
  }
}

}  // namespace
}  // namespace visage::testing
