/*
 * Runs the command line on small pictures encoded on the spot and checks exit status, messages and
 * output files. Where exact pixels matter, the same picture is also saved as a 32-bit BMP, both
 * are exported with the same settings, and the outputs are compared byte for byte. Other tests
 * check only that files exist, or that a refusal gives its reason. The fixture and the picture
 * function are shared with the second namespace block below, which is the same unnamed namespace.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../portrait/test_bmp.h"
#include "cli/cli.h"
#include "cli_fixture.h"
#include "tests/photos/modern_encoders.h"
#include "tests/photos/photo_encoders.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

// A picture with every kind of alpha: opaque, half, clear and graded.
Bgra Translucent(int x, int y) {
  // Needs x below 30 and y below 24: the largest graded value is 8 * 29 + 23 = 255, and a larger
  // picture would wrap around. The first graded pixel, at 10,10, gets 90.
  const auto alpha = static_cast<std::uint8_t>(x < 10 ? 255 : y < 10 ? 0 : 8 * x + y);
  return Bgra{static_cast<std::uint8_t>(6 * x), static_cast<std::uint8_t>(9 * y), 200, alpha};
}

class PhotoSourceTest : public CliFixture {
 protected:
  // Two kinds get placements of their own, with negative offsets and scales above and below 1; the
  // other three are left to the command. A failed run is recorded but does not stop the test, so
  // the folder returned may lack files.
  std::string Export(const std::string& source, const char* out) {
    EXPECT_EQ(Run({"export", source, "--number", "7", "--place", "32:-3,5,2.5", "--place",
                   "35:4,-2,0.75", "--out", (m_dir / out).string()}),
              cli::kExitOk)
        << m_err;
    return (m_dir / out).string();
  }
  static Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(PhotoSourceTest, TransparentPngExportsLikeTheSame32BitBmp) {
  constexpr int kWidth = 30, kHeight = 24;
  Bytes rows;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Bgra c = Translucent(x, y);
      // Red goes first here, while the WebP encoder below is given blue first.
      rows.insert(rows.end(), {c.r, c.g, c.b, c.a});
    }
  }
  const std::string png =
      WriteFile(m_dir / "a.png", EncodePng({.width = kWidth, .height = kHeight}, rows));
  const std::string bmp = WriteFile(m_dir / "a.bmp", MakeBmp(kWidth, kHeight, 32, Translucent));
  // Both runs write the same file names, so each needs its own folder.
  const fs::path fromPng = Export(png, "png"), fromBmp = Export(bmp, "bmp");
  for (int kind = 32; kind <= 36; ++kind) {
    const std::string name = "000" + std::to_string(kind) + "_00007.bmp";
    SCOPED_TRACE(name);
    const Bytes a = Read(fromPng / name), b = Read(fromBmp / name);
    // A missing file reads as empty, and two missing files would compare equal.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
  }
}

TEST_F(PhotoSourceTest, JpegExportsAndBatchTakesBoth) {
  const Bytes gray(40 * 30 * 3, 90);
  WriteFile(m_dir / "b.jpg", EncodeJpeg({.width = 40, .height = 30}, gray));
  // Colour type 0 is grey, one byte a pixel, so four bytes fill the 2×2 picture.
  WriteFile(m_dir / "c.png", EncodePng({.width = 2, .height = 2, .colorType = 0}, {1, 2, 3, 4}));
  const std::string five = "\t0,0,1\t0,0,1\t0,0,1\t0,0,1\t0,0,1\n";
  std::ofstream(m_dir / "list.tsv") << "b.jpg\t1" << five << "c.png\t2" << five;
  const fs::path out = m_dir / "batch";
  EXPECT_EQ(Run({"batch", (m_dir / "list.tsv").string(), "--out", out.string()}), cli::kExitOk)
      << m_err;
  EXPECT_TRUE(fs::exists(out / "00036_00001.bmp"));
  EXPECT_TRUE(fs::exists(out / "00036_00002.bmp"));
}

TEST_F(PhotoSourceTest, RefusedPhotoNamesTheFileAndTheReason) {
  const std::string path = WriteFile(m_dir / "huge.png", [] {
    Bytes file = EncodePng({.width = 1, .height = 1, .colorType = 0}, {0});
    // The width follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, high
    // byte first: 7F FF FF FF is 2147483647.
    file[16] = 0x7F, file[17] = file[18] = file[19] = 0xFF;  // too wide; the CRC no longer matches
    return file;
  }());
  EXPECT_EQ(Run({"export", path, "--out", (m_dir / "o").string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find(path + ": 图片太大（2147483647×1像素，超过2亿像素的上限）"),
            std::string::npos)
      << m_err;
  EXPECT_FALSE(fs::exists(m_dir / "o" / "00032_00001.bmp"));
}

}  // namespace
}  // namespace visage::testing

namespace visage::testing {
namespace {

// A lossless WebP under a .jpg name exports like the same 32-bit BMP: the
// content decides, and the alpha is kept.
TEST_F(PhotoSourceTest, WebpNamedJpgExportsLikeTheSameBmp) {
  constexpr int kWidth = 30, kHeight = 24;
  Bytes bgra;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Bgra c = Translucent(x, y);
      // A lossless encoder may change the colour under a clear pixel.
      bgra.insert(bgra.end(), {c.b, c.g, c.r, std::max<std::uint8_t>(c.a, 1)});
    }
  }
  // The BMP needs the same raised alpha: at 10,0 both sources must hold 1, not 0.
  const auto same = [&](int x, int y) {
    Bgra c = Translucent(x, y);
    c.a = std::max<std::uint8_t>(c.a, 1);
    return c;
  };
  const std::string webp =
      WriteFile(m_dir / "a.jpg", EncodeWebp({.width = kWidth, .height = kHeight}, bgra));
  const std::string bmp = WriteFile(m_dir / "a.bmp", MakeBmp(kWidth, kHeight, 32, same));
  const fs::path fromWebp = Export(webp, "webp"), fromBmp = Export(bmp, "bmp");
  for (int kind = 32; kind <= 36; ++kind) {
    const std::string name = "000" + std::to_string(kind) + "_00007.bmp";
    SCOPED_TRACE(name);
    const Bytes a = Read(fromWebp / name), b = Read(fromBmp / name);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
  }
}

TEST_F(PhotoSourceTest, AnimationAndUnreadableFormatsAreSaid) {
  WebpFrame frame{.width = 40, .height = 30, .bgra = Bytes(40 * 30 * 4, 200)};
  const std::string animated =
      WriteFile(m_dir / "moving.webp", EncodeAnimatedWebp(40, 30, {frame, frame}));
  EXPECT_EQ(Run({"export", animated, "--out", (m_dir / "o").string()}), cli::kExitOk) << m_err;
  EXPECT_NE(m_err.find(animated + ": 动画WebP：只取第一帧"), std::string::npos) << m_err;

  // A bare big-endian TIFF header: the byte order mark, 42 as '*', and offset 8, where a directory
  // with no entries starts.
  const std::string tiff = WriteFile(m_dir / "scan.tif", Bytes{'M', 'M', 0, '*', 0, 0, 0, 8, 0, 0});
  EXPECT_EQ(Run({"export", tiff, "--out", (m_dir / "t").string()}), cli::kExitFailed);
  // The list of formats in the message depends on whether the build has HEIF support.
  const std::string formats =
      VISAGE_HEIF ? "BMP、PNG、JPEG、WebP、HEIC和AVIF" : "BMP、PNG、JPEG和WebP";
  EXPECT_NE(m_err.find(tiff + ": 不支持的图片格式：TIFF（只支持" + formats + "图片）"),
            std::string::npos)
      << m_err;
  // A refused source must not leave even an empty output folder.
  EXPECT_FALSE(fs::exists(m_dir / "t"));
}

}  // namespace
}  // namespace visage::testing
