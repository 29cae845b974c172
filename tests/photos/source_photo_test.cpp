#include "photos/source_photo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "photos/exif_orientation.h"
#include "photos/photo_image.h"
#include "tests/imaging/bmp_fixture.h"
#include "tests/photos/decoded_photo.h"
#include "tests/photos/photo_encoders.h"

namespace visage::testing {
namespace {

// ---- PNG classes -----------------------------------------------------------

// 3 x 2 RGBA: every pixel its own colour and its own alpha, 0 and 255 included.
TEST(PngDecode, RgbaKeepsEachPixelsAlpha) {
  Bytes rows;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      rows.insert(rows.end(), {std::uint8_t(10 + x), std::uint8_t(20 + y), 30,
                               std::uint8_t(x == 0 && y == 0 ? 0 : 40 * x + 100 * y + 15)});
  const Decoded d = Decode(EncodePng({.width = 3, .height = 2}, rows));
  ExpectWellFormed(d, 3, 2);
  EXPECT_EQ(d.At(0, 0), (Pixel{30, 20, 10, 0}));
  EXPECT_EQ(d.At(2, 0), (Pixel{30, 20, 12, 95}));
  EXPECT_EQ(d.At(1, 1), (Pixel{30, 21, 11, 155}));
}

// A PNG whose alpha is 0 everywhere is wholly transparent, unlike a 32-bit
// BMP whose fourth bytes are all 0.
TEST(PngDecode, AllTransparentStaysTransparent) {
  const Bytes rows(4 * 4 * 2, 0);
  const Decoded d = Decode(EncodePng({.width = 4, .height = 2}, rows));
  ExpectWellFormed(d, 4, 2);
  EXPECT_EQ(d.At(3, 1).a, 0);
}

TEST(PngDecode, RgbIsOpaque) {
  Bytes rows;
  for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {std::uint8_t(i), 7, 9});
  const Decoded d = Decode(EncodePng({.width = 2, .height = 2, .colorType = 2}, rows));
  ExpectWellFormed(d, 2, 2);
  EXPECT_EQ(d.At(1, 1), (Pixel{9, 7, 3, 255}));
}

TEST(PngDecode, GrayExpandsToEqualChannels) {
  const Decoded eight = Decode(EncodePng({.width = 3, .height = 1, .colorType = 0}, {0, 128, 255}));
  ExpectWellFormed(eight, 3, 1);
  EXPECT_EQ(eight.At(1, 0), (Pixel{128, 128, 128, 255}));
  // 2 bits per sample: 0, 1, 2, 3 in one byte, scaled to 0, 85, 170, 255.
  const Decoded two =
      Decode(EncodePng({.width = 4, .height = 1, .colorType = 0, .bitDepth = 2}, {0b00011011}));
  ExpectWellFormed(two, 4, 1);
  EXPECT_EQ(two.At(2, 0), (Pixel{170, 170, 170, 255}));
  const Decoded withAlpha =
      Decode(EncodePng({.width = 2, .height = 1, .colorType = 4}, {50, 0, 200, 77}));
  ExpectWellFormed(withAlpha, 2, 1);
  EXPECT_EQ(withAlpha.At(1, 0), (Pixel{200, 200, 200, 77}));
}

TEST(PngDecode, PaletteWithTransparency) {
  const PngLayout layout{.width = 3,
                         .height = 1,
                         .colorType = 3,
                         .palette = {255, 0, 0, 0, 255, 0, 0, 0, 255},
                         .transparency = {0, 128}};  // the third entry stays opaque
  const Decoded d = Decode(EncodePng(layout, {2, 1, 0}));
  ExpectWellFormed(d, 3, 1);
  EXPECT_EQ(d.At(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(d.At(1, 0), (Pixel{0, 255, 0, 128}));
  EXPECT_EQ(d.At(2, 0), (Pixel{0, 0, 255, 0}));
}

// A tRNS colour key makes exactly the pixels of that colour transparent.
TEST(PngDecode, ColourKeyBecomesAlpha) {
  const Decoded rgb =
      Decode(EncodePng({.width = 2, .height = 1, .colorType = 2, .transparentColor = {10, 20, 30}},
                       {10, 20, 30, 10, 20, 31}));
  ExpectWellFormed(rgb, 2, 1);
  EXPECT_EQ(rgb.At(0, 0).a, 0);
  EXPECT_EQ(rgb.At(1, 0), (Pixel{31, 20, 10, 255}));
  const Decoded gray = Decode(
      EncodePng({.width = 2, .height = 1, .colorType = 0, .transparentColor = {77}}, {77, 78}));
  ExpectWellFormed(gray, 2, 1);
  EXPECT_EQ(gray.At(0, 0).a, 0);
  EXPECT_EQ(gray.At(1, 0), (Pixel{78, 78, 78, 255}));
}

// 16-bit samples are rounded to the nearest of 255 steps, not cut to their
// high byte: 0x10D8 is 16.8 steps, its high byte 16.
TEST(PngDecode, SixteenBitScaledToEight) {
  const auto sample = [](unsigned v) { return Bytes{std::uint8_t(v >> 8), std::uint8_t(v)}; };
  Bytes rows;
  for (unsigned v : {0x10D8u, 0x8000u, 0xFFFFu, 0x4000u}) {
    const Bytes s = sample(v);
    rows.insert(rows.end(), s.begin(), s.end());
  }
  const Decoded d =
      Decode(EncodePng({.width = 1, .height = 1, .colorType = 6, .bitDepth = 16}, rows));
  ExpectWellFormed(d, 1, 1);
  EXPECT_EQ(d.At(0, 0), (Pixel{255, 128, 17, 64}));
}

TEST(PngDecode, InterlacedEqualsProgressiveRows) {
  Bytes rows;
  for (int i = 0; i < 11 * 9; ++i)
    rows.insert(rows.end(),
                {std::uint8_t(i), std::uint8_t(3 * i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
  const Decoded plain = Decode(EncodePng({.width = 11, .height = 9}, rows));
  const Decoded adam7 = Decode(EncodePng({.width = 11, .height = 9, .interlaced = true}, rows));
  ExpectWellFormed(adam7, 11, 9);
  ASSERT_EQ(plain.color.size(), adam7.color.size());
  EXPECT_EQ(0, std::memcmp(plain.color.data(), adam7.color.data(), plain.color.size()));
  EXPECT_EQ(adam7.At(10, 8),
            (Pixel{std::uint8_t(255 - 98), std::uint8_t(3 * 98), 98, std::uint8_t(98 * 7)}));
}

// ---- JPEG classes ----------------------------------------------------------

// A 32 x 16 picture in four flat quadrants (see QuadrantPixels).
Bytes Quadrants(int components) {
  Bytes samples;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool right = x >= 16, bottom = y >= 8;
      std::uint8_t r = 0, g = 0, b = 0;
      if (!right && !bottom) r = 255;
      if (right && !bottom) g = 255;
      if (!right && bottom) b = 255;
      if (right && bottom) r = g = b = 255;
      if (components == 3) samples.insert(samples.end(), {r, g, b});
      if (components == 4) {
        // Inks stored inverted, as Adobe's marker declares: 255 is no ink.
        const std::uint8_t k = std::max({r, g, b}) == 0 ? 0 : 255;
        samples.insert(samples.end(), {r, g, b, k});
      }
    }
  }
  return samples;
}

TEST(JpegDecode, BaselineIsOpaqueAndCloseToTheSource) {
  const Decoded d = Decode(EncodeJpeg({.width = 32, .height = 16}, Quadrants(3)));
  ExpectWellFormed(d, 32, 16);
  EXPECT_EQ(ShownQuadrants(d), (std::array{kRed, kGreen, kBlue, kWhite}));
}

// Top-left, top-right, bottom-left, bottom-right of the shown picture for
// each EXIF orientation of the stored red/green over blue/white picture.
TEST(JpegDecode, EachExifOrientationIsApplied) {
  for (const OrientationCase& c : kOrientationCases) {
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (bigEndian ? " MM" : " II"));
      const JpegLayout layout{
          .width = 32, .height = 16, .orientation = c.orientation, .bigEndianExif = bigEndian};
      const Decoded d = Decode(EncodeJpeg(layout, Quadrants(3)));
      const bool swapped = c.orientation >= 5;
      ExpectWellFormed(d, swapped ? 16 : 32, swapped ? 32 : 16);
      EXPECT_EQ(ShownQuadrants(d), c.shown);
    }
  }
}

// The one pixel in a corner lands exactly where the orientation sends it.
TEST(JpegDecode, OrientationMovesSinglePixelsExactly) {
  const OrientedPoint p6 = Orient(6, 0, 0, 4, 2);  // stored top-left, rotated clockwise
  EXPECT_EQ(p6.x, 1u);
  EXPECT_EQ(p6.y, 0u);
  const OrientedPoint p8 = Orient(8, 0, 0, 4, 2);
  EXPECT_EQ(p8.x, 0u);
  EXPECT_EQ(p8.y, 3u);
  const OrientedPoint p7 = Orient(7, 3, 1, 4, 2);
  EXPECT_EQ(p7.x, 0u);
  EXPECT_EQ(p7.y, 0u);
}

TEST(JpegDecode, GrayAndProgressive) {
  Bytes gray;
  for (int i = 0; i < 16 * 16; ++i) gray.push_back(i % 16 < 8 ? 30 : 220);
  const Decoded g = Decode(EncodeJpeg({.width = 16, .height = 16, .components = 1}, gray));
  ExpectWellFormed(g, 16, 16);
  const Pixel left = g.At(2, 5), right = g.At(13, 5);
  EXPECT_NEAR(left.r, 30, 6);
  EXPECT_EQ(left.r, left.g);
  EXPECT_EQ(left.g, left.b);
  EXPECT_NEAR(right.b, 220, 6);

  const Decoded p =
      Decode(EncodeJpeg({.width = 32, .height = 16, .progressive = true}, Quadrants(3)));
  ExpectWellFormed(p, 32, 16);
  EXPECT_EQ(ShownQuadrants(p), (std::array{kRed, kGreen, kBlue, kWhite}));
}

TEST(JpegDecode, CmykIsConverted) {
  const Decoded d = Decode(EncodeJpeg({.width = 32, .height = 16, .components = 4}, Quadrants(4)));
  ExpectWellFormed(d, 32, 16);
  EXPECT_EQ(ShownQuadrants(d), (std::array{kRed, kGreen, kBlue, kWhite}));
}

// ---- refusals --------------------------------------------------------------

Bytes SmallPng() {
  Bytes rows;
  for (int i = 0; i < 40 * 30; ++i)
    rows.insert(rows.end(), {std::uint8_t(i * 13), std::uint8_t(i * 7), std::uint8_t(i), 200});
  return EncodePng({.width = 40, .height = 30, .compression = 0}, rows);
}

Bytes SmallJpeg() {
  Bytes samples;
  for (int i = 0; i < 48 * 32 * 3; ++i) samples.push_back(std::uint8_t(i * 31 % 251));
  return EncodeJpeg({.width = 48, .height = 32}, samples);
}

std::size_t Find(const Bytes& file, std::initializer_list<std::uint8_t> marker) {
  return std::search(file.begin(), file.end(), marker.begin(), marker.end()) - file.begin();
}

// PNG chunks carry a CRC: a header edited in a test is resealed.
void ResealChunk(Bytes& file, std::size_t typeAt, std::size_t length);

Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes file = SmallPng();
  for (int i = 0; i < 4; ++i) {
    file[16 + i] = std::uint8_t(width >> (24 - 8 * i));
    file[20 + i] = std::uint8_t(height >> (24 - 8 * i));
  }
  ResealChunk(file, 12, 13);
  return file;
}

Bytes JpegDeclaring(std::uint16_t width, std::uint16_t height) {
  Bytes file = SmallJpeg();
  const std::size_t sof = Find(file, {0xFF, 0xC0});
  file[sof + 5] = std::uint8_t(height >> 8);
  file[sof + 6] = std::uint8_t(height);
  file[sof + 7] = std::uint8_t(width >> 8);
  file[sof + 8] = std::uint8_t(width);
  return file;
}

}  // namespace
}  // namespace visage::testing

#include <zlib.h>

namespace visage::testing {
namespace {

void ResealChunk(Bytes& file, std::size_t typeAt, std::size_t length) {
  const uLong crc = crc32(0, file.data() + typeAt, static_cast<uInt>(4 + length));
  for (int i = 0; i < 4; ++i) file[typeAt + 4 + length + i] = std::uint8_t(crc >> (24 - 8 * i));
}

TEST(PhotoRefusal, EachClassWithItsReason) {
  struct Case {
    const char* name;
    Bytes file;
    PhotoLoadResult result;
    std::string reasonStart;
  };
  Bytes png = SmallPng(), jpeg = SmallJpeg();
  Bytes corruptPng = png;
  corruptPng[Find(png, {'I', 'D', 'A', 'T'}) + 40] ^= 0x55;  // the CRC no longer matches
  Bytes corruptJpeg = jpeg;
  corruptJpeg[Find(jpeg, {0xFF, 0xC4}) + 4] = 0xFF;  // a Huffman table with impossible counts
  Bytes lossless = jpeg;
  lossless[Find(jpeg, {0xFF, 0xC0}) + 1] = 0xC3;
  Bytes twelveBit = jpeg;
  twelveBit[Find(jpeg, {0xFF, 0xC0}) + 4] = 12;
  const Case cases[] = {
      {"png cut in its data", Bytes(png.begin(), png.begin() + png.size() / 2),
       PhotoLoadResult::kDamaged, "文件不完整"},
      {"png cut in its header", Bytes(png.begin(), png.begin() + 20), PhotoLoadResult::kDamaged,
       "文件不完整"},
      {"jpeg cut in its data", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3),
       PhotoLoadResult::kDamaged, "文件不完整"},
      {"jpeg cut in its header", Bytes(jpeg.begin(), jpeg.begin() + 30), PhotoLoadResult::kDamaged,
       "文件不完整"},
      {"png with a bad checksum", corruptPng, PhotoLoadResult::kDamaged, "数据有误"},
      {"jpeg with a bad table", corruptJpeg, PhotoLoadResult::kDamaged, "数据有误"},
      {"lossless jpeg", lossless, PhotoLoadResult::kUnsupported, "不支持的JPEG编码方式"},
      {"12-bit jpeg", twelveBit, PhotoLoadResult::kUnsupported, "只支持8位精度"},
      {"png too large", PngDeclaring(40000, 30000), PhotoLoadResult::kTooLarge, "40000×30000像素"},
      {"png too wide", PngDeclaring(0x7FFFFFFF, 1), PhotoLoadResult::kTooLarge, "2147483647×1"},
      {"jpeg too large", JpegDeclaring(65000, 65000), PhotoLoadResult::kTooLarge,
       "65000×65000像素"},
      {"png of 16000 x 16000", PngDeclaring(16000, 16000), PhotoLoadResult::kTooLarge,
       "16000×16000像素，超过2亿像素的上限"},
      {"jpeg one row past the pixel limit", JpegDeclaring(20000, 10001), PhotoLoadResult::kTooLarge,
       "20000×10001像素"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, PhotoLoadResult::kNotPicture,
       "不是可识别的图片格式"},
      {"bmp", Bytes{'B', 'M', 0, 0, 0, 0}, PhotoLoadResult::kNotPicture, "不是可识别的图片格式"},
      {"empty", Bytes{}, PhotoLoadResult::kNotPicture, "文件为空"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.file);
    EXPECT_EQ(d.outcome.result, c.result);
    EXPECT_EQ(d.outcome.reason.rfind(c.reasonStart, 0), 0u) << d.outcome.reason;
    EXPECT_TRUE(d.color.empty() && d.alpha.empty());
    EXPECT_EQ(d.colorSize, -1);
  }
}

// The same pixel limit as a BMP's: 200 million pixels.
TEST(PhotoRefusal, SizeLimitIsTheBmpOne) {
  EXPECT_TRUE(PhotoImage::Fits(200000000, 1));
  EXPECT_FALSE(PhotoImage::Fits(200000001, 1));
  EXPECT_TRUE(PhotoImage::Fits(20000, 10000));
  EXPECT_FALSE(PhotoImage::Fits(20000, 10001));
  EXPECT_FALSE(PhotoImage::Fits(0, 5));
  EXPECT_FALSE(PhotoImage::Fits(16000, 16000));
  EXPECT_FALSE(PhotoImage::Fits(std::uint64_t{1} << 32, 1));
}

TEST(ExifOrientation, ReaderRefusesWhatItCannotTrust) {
  EXPECT_EQ(ReadExifOrientation(ExifOrientationPayload(6, false)), 6);
  EXPECT_EQ(ReadExifOrientation(ExifOrientationPayload(8, true)), 8);
  EXPECT_EQ(ReadExifOrientation(ExifOrientationPayload(9, false)), 1);
  EXPECT_EQ(ReadExifOrientation(ExifOrientationPayload(0, false)), 1);
  Bytes cut = ExifOrientationPayload(6, false);
  cut.resize(cut.size() - 10);  // the second entry no longer fits
  EXPECT_EQ(ReadExifOrientation(cut), 1);
  Bytes farIfd = ExifOrientationPayload(6, false);
  farIfd[6 + 4] = 0xF0;  // IFD0 beyond the end
  EXPECT_EQ(ReadExifOrientation(farIfd), 1);
  Bytes notExif = ExifOrientationPayload(6, false);
  notExif[0] = 'X';
  EXPECT_EQ(ReadExifOrientation(notExif), 1);
}

// ---- files -----------------------------------------------------------------

TEST(PhotoFiles, RoutedByContentThenByName) {
  TempDir dir;
  WriteFile(dir / "photo.bmp", SmallPng());                  // PNG content under a BMP name
  WriteFile(dir / "noname", SmallJpeg());                    // JPEG content, no extension
  WriteFile(dir / "fake.JPG", Bytes{'h', 'i', '!'});         // a photo's name, not a photo
  WriteFile(dir / "real.png", Bytes{'B', 'M', 1, 2, 3, 4});  // BMP content wins
  WriteFile(dir / "plain.bmp", Bytes{'B', 'M', 1, 2, 3, 4});
  EXPECT_TRUE(IsPhotoSource(dir / "photo.bmp"));
  EXPECT_TRUE(IsPhotoSource(dir / "noname"));
  EXPECT_TRUE(IsPhotoSource(dir / "fake.JPG"));
  EXPECT_FALSE(IsPhotoSource(dir / "real.png"));
  EXPECT_FALSE(IsPhotoSource(dir / "plain.bmp"));
  EXPECT_FALSE(IsPhotoSource(dir / "missing.png"));
  EXPECT_FALSE(IsPhotoSource(dir.path()));
}

TEST(PhotoFiles, LoadMatchesDecode) {
  TempDir dir;
  const Bytes png = SmallPng();
  WriteFile(dir / "a.png", png);
  const Decoded fromMemory = Decode(png);
  Decoded fromFile;
  fromFile.outcome = LoadSourcePhoto(dir / "a.png", fromFile.color, fromFile.colorSize,
                                     fromFile.alpha, fromFile.alphaSize);
  ASSERT_EQ(fromFile.outcome.result, PhotoLoadResult::kLoaded);
  ASSERT_EQ(fromFile.color.size(), fromMemory.color.size());
  EXPECT_EQ(0,
            std::memcmp(fromFile.color.data(), fromMemory.color.data(), fromMemory.color.size()));
  EXPECT_EQ(0,
            std::memcmp(fromFile.alpha.data(), fromMemory.alpha.data(), fromMemory.alpha.size()));

  const PhotoOutcome missing = LoadSourcePhoto(dir / "none.png", fromFile.color, fromFile.colorSize,
                                               fromFile.alpha, fromFile.alphaSize);
  EXPECT_EQ(missing.result, PhotoLoadResult::kReadFailed);
  WriteFile(dir / "empty.jpg", {});
  EXPECT_EQ(LoadSourcePhoto(dir / "empty.jpg", fromFile.color, fromFile.colorSize, fromFile.alpha,
                            fromFile.alphaSize)
                .result,
            PhotoLoadResult::kNotPicture);
}

}  // namespace
}  // namespace visage::testing
