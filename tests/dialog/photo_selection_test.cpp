#include <cstdint>
#include <vector>

#include "editing_fixture.h"
#include "tests/photos/photo_encoders.h"

namespace visage::testing {
namespace {

using PhotoSelectionTest = EditingTest;

// 60 x 40 RGB: red left and blue right over a green bottom half.
Bytes QuadrantPng() {
  Bytes rows;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (y >= 20)
        rows.insert(rows.end(), {0, 255, 0});
      else if (x < 30)
        rows.insert(rows.end(), {255, 0, 0});
      else
        rows.insert(rows.end(), {0, 0, 255});
    }
  }
  return EncodePng({.width = 60, .height = 40, .colorType = 2}, rows);
}

TEST_F(PhotoSelectionTest, PngIsShownLikeABmp) {
  const std::string path = WriteFile(m_dir / "quadrants.png", QuadrantPng());
  Select(path);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(g_editing, 1);
  EXPECT_EQ(Buttons(), "0100");
  EXPECT_EQ(port.texts[IDC_SOURCE_PATH], path);
  ASSERT_TRUE(g_source);
  EXPECT_EQ(g_source->picture().colorBmpSize, 54 + 4 * 60 * 40);
  // One picture in memory, as for a BMP: draws read the alpha from the colour image.
  EXPECT_TRUE(g_source->picture().alphaBmp.empty());
  EXPECT_EQ(FramePixel(5, 5), kRed);
  EXPECT_EQ(FramePixel(55, 5), kBlue);
  EXPECT_EQ(FramePixel(5, 39), kGreen);
  EXPECT_EQ(FramePixel(5, 40), kWhite);
}

// Content decides: a PNG named .bmp is a PNG, and a rotated JPEG is shown upright.
TEST_F(PhotoSelectionTest, RoutedByContentAndOriented) {
  Select(WriteFile(m_dir / "misnamed.bmp", QuadrantPng()));
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(g_sourceImage->width(), 60);

  g_editing = 0;
  Bytes samples(64 * 32 * 3, 128);
  Select(WriteFile(m_dir / "rotated.jpg",
                   EncodeJpeg({.width = 64, .height = 32, .orientation = 6}, samples)));
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(g_sourceImage->width(), 32);
  EXPECT_EQ(g_sourceImage->height(), 64);
}

TEST_F(PhotoSelectionTest, RefusalNamesTheFileInAnErrorBox) {
  const Bytes png = QuadrantPng();
  struct Case {
    const char* name;
    Bytes file;
    std::string textStart;
  };
  const Case cases[] = {
      {"cut.png", Bytes(png.begin(), png.begin() + png.size() / 2), "图片文件已损坏："},
      {"text.jpg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, "不是图片文件："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port = FakeDialogPort();
    InitializeEditing(port);
    const std::string path = WriteFile(m_dir / c.name, c.file);
    Select(path);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].kind, MessageBoxKind::kSystemError);
    EXPECT_EQ(port.messages[0].caption, "错误!");
    EXPECT_EQ(port.messages[0].text.rfind(c.textStart + path, 0), 0u) << port.messages[0].text;
    EXPECT_EQ(g_editing, 0);
    EXPECT_FALSE(g_sourceImage);
    EXPECT_FALSE(g_source);
    EXPECT_EQ(Buttons(), "1000");
  }
}

// A picture format Visage does not read is named, whatever the file's name;
// a BMP beyond the pixel limit says the limit.
TEST_F(PhotoSelectionTest, UnreadableFormatAndTooManyPixelsAreSaid) {
  const std::string gif = WriteFile(m_dir / "anim.jpg", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0});
  Select(gif);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].kind, MessageBoxKind::kSystemError);
  EXPECT_EQ(port.messages[0].text,
            std::string("不支持的图片格式：GIF（只支持") +
                (VISAGE_HEIF ? "BMP、PNG、JPEG、WebP、HEIC和AVIF" : "BMP、PNG、JPEG和WebP") +
                "图片）\n" + gif);
  EXPECT_EQ(g_editing, 0);

  port = FakeDialogPort();
  InitializeEditing(port);
  Bytes bmp = MakeBmp(4, 2, 24, [](int, int) { return Bgra{1, 2, 3, 255}; });
  const auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> 8 * i);
  };
  put(18, 20000);  // 20000 x 10001: one row past 200 million pixels
  put(22, 10001);
  Select(WriteFile(m_dir / "wide.bmp", bmp));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].kind, MessageBoxKind::kAppWarning);
  EXPECT_EQ(port.messages[0].text, "图片超过2亿像素的上限，无法导入！\n ");
  EXPECT_FALSE(g_sourceImage);
}

}  // namespace
}  // namespace visage::testing
