// WebP, HEIC and AVIF sources, and the formats named when refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "photos/source_photo.h"
#include "tests/photos/decoded_photo.h"
#include "tests/photos/modern_encoders.h"
#include "tests/photos/photo_encoders.h"

namespace visage::testing {
namespace {

// 5 x 3 BGRA, each pixel its own colour and alpha (none 0: a lossless
// encoder may change the colour under a wholly transparent pixel).
Bytes DistinctBgra(int width, int height) {
  Bytes pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.insert(pixels.end(), {std::uint8_t(10 + 40 * x), std::uint8_t(200 - 50 * y),
                                   std::uint8_t(7 * x + 3 * y), std::uint8_t(30 + 45 * x + 7 * y)});
  return pixels;
}

TEST(WebpDecode, LosslessKeepsEveryPixelAndItsAlpha) {
  const Bytes bgra = DistinctBgra(5, 3);
  const Decoded d = Decode(EncodeWebp({.width = 5, .height = 3}, bgra));
  ExpectWellFormed(d, 5, 3);
  EXPECT_TRUE(d.outcome.note.empty());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* p = bgra.data() + 4 * (5 * y + x);
      EXPECT_EQ(d.At(x, y), (Pixel{p[0], p[1], p[2], p[3]})) << x << "," << y;
    }
  }
}

// A lossy picture keeps its alpha apart (VP8X, ALPH, VP8), losslessly.
TEST(WebpDecode, LossyWithAlphaKeepsTheAlpha) {
  Bytes bgra = QuadrantPixels(32, 16, true);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) bgra[4 * (32 * y + x) + 3] = x < 8 ? 255 : std::uint8_t(17 + x);
  const Bytes file = EncodeWebp({.width = 32, .height = 16, .lossless = false}, bgra);
  ASSERT_NE(std::search(file.begin(), file.end(), "ALPH", "ALPH" + 4), file.end());
  const Decoded d = Decode(file);
  ExpectWellFormed(d, 32, 16);
  EXPECT_EQ(d.At(2, 2).a, 255);
  EXPECT_EQ(d.At(8, 2).a, 25);
  EXPECT_EQ(d.At(31, 15).a, 48);
  EXPECT_GT(d.At(2, 2).r, 200);  // red top-left
  EXPECT_LT(d.At(2, 2).g, 50);
}

TEST(WebpDecode, LossyOpaqueIsOpaque) {
  const Decoded d = Decode(
      EncodeWebp({.width = 32, .height = 16, .lossless = false}, QuadrantPixels(32, 16, true)));
  ExpectWellFormed(d, 32, 16);
  EXPECT_EQ(ShownQuadrants(d), (std::array{kRed, kGreen, kBlue, kWhite}));
}

// WebP's EXIF chunk, with or without the "Exif\0\0" some writers put first.
TEST(WebpDecode, EachExifOrientationIsApplied) {
  for (const OrientationCase& c : kOrientationCases) {
    for (const bool header : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (header ? " Exif" : ""));
      const WebpLayout layout{
          .width = 32, .height = 16, .orientation = c.orientation, .exifHeader = header};
      const Decoded d = Decode(EncodeWebp(layout, QuadrantPixels(32, 16, true)));
      const bool swapped = c.orientation >= 5;
      ExpectWellFormed(d, swapped ? 16 : 32, swapped ? 32 : 16);
      EXPECT_EQ(ShownQuadrants(d), c.shown);
    }
  }
}

// The first frame, where it lies on the canvas, the rest transparent; the
// second frame, which covers the canvas in green, is not shown.
TEST(WebpDecode, AnimationGivesItsFirstFrameWithANote) {
  WebpFrame first{.x = 2, .y = 4, .width = 3, .height = 2};
  for (int i = 0; i < 6; ++i) first.bgra.insert(first.bgra.end(), {0, 0, 255, 255});
  first.bgra[4 * 5] = 200;  // the last pixel blue, to see the frame is not turned
  WebpFrame second{.width = 8, .height = 7, .bgra = QuadrantPixels(8, 7, true)};
  const Decoded d = Decode(EncodeAnimatedWebp(8, 7, {first, second}));
  ExpectWellFormed(d, 8, 7);
  EXPECT_EQ(d.outcome.note, "动画WebP：只取第一帧");
  EXPECT_EQ(d.At(2, 4), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(d.At(4, 5), (Pixel{200, 0, 255, 255}));
  for (const auto& [x, y] : {std::pair{1, 4}, {5, 4}, {2, 3}, {2, 6}, {0, 0}, {7, 6}})
    EXPECT_EQ(d.At(x, y).a, 0) << x << "," << y;
}

#if VISAGE_HEIF
// HEIC and AVIF are lossy with subsampled colour: flat quadrants are told
// apart at their middles.
TEST(HeifDecode, HeicAndAvifShowTheirPicture) {
  for (const bool avif : {false, true}) {
    SCOPED_TRACE(avif ? "AVIF" : "HEIC");
    const Bytes file =
        EncodeHeif({.width = 64, .height = 32, .avif = avif}, QuadrantPixels(64, 32, false));
    EXPECT_EQ(PhotoFormatName(file), avif ? "AVIF" : "HEIC");
    const Decoded d = Decode(file);
    ExpectWellFormed(d, 64, 32);
    EXPECT_EQ(ShownQuadrants(d), (std::array{kRed, kGreen, kBlue, kWhite}));
  }
}

// The file's own rotation and mirroring are applied.
TEST(HeifDecode, TransformsAreApplied) {
  for (const OrientationCase& c : kOrientationCases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    const Decoded d = Decode(EncodeHeif({.width = 64, .height = 32, .orientation = c.orientation},
                                        QuadrantPixels(64, 32, false)));
    const bool swapped = c.orientation >= 5;
    ExpectWellFormed(d, swapped ? 32 : 64, swapped ? 64 : 32);
    EXPECT_EQ(ShownQuadrants(d), c.shown);
  }
}

TEST(HeifDecode, AlphaIsKept) {
  for (const bool avif : {false, true}) {
    SCOPED_TRACE(avif ? "AVIF" : "HEIC");
    Bytes rgba = QuadrantPixels(64, 32, false);
    for (int y = 0; y < 32; ++y)
      for (int x = 32; x < 64; ++x) rgba[4 * (64 * y + x) + 3] = 60;
    const Decoded d = Decode(
        EncodeHeif({.width = 64, .height = 32, .avif = avif, .alpha = true, .quality = 100}, rgba));
    ExpectWellFormed(d, 64, 32);
    EXPECT_NEAR(d.At(8, 8).a, 255, 4);
    EXPECT_NEAR(d.At(56, 24).a, 60, 4);
    EXPECT_GT(d.At(8, 8).r, 200);
  }
}
#else
// Without libheif a HEIC or AVIF file is refused by its format's name.
TEST(HeifDecode, RefusedByName) {
  const Bytes heic = {0,   0,   0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i',
                      'c', 0,   0, 0,  0,   'm', 'i', 'f', '1', 'h', 'e',
                      'i', 'c', 0, 0,  0,   8,   'm', 'e', 't', 'a'};
  Bytes avif = heic;
  std::memcpy(avif.data() + 8, "avif", 4);
  for (const auto& [file, name] : {std::pair{heic, "HEIC"}, std::pair{avif, "AVIF"}}) {
    const Decoded d = Decode(file);
    EXPECT_EQ(d.outcome.result, PhotoLoadResult::kUnreadableFormat);
    EXPECT_EQ(d.outcome.reason, name);
  }
  EXPECT_EQ(ReadFormatNames(), "BMP、PNG、JPEG和WebP");
}
#endif

// Asked for the colour image alone (as the programs ask), every format gives
// the same colour image, whose fourth bytes the alpha image was made of, and
// an empty alpha image.
TEST(PhotoDecode, WithoutTheAlphaImageTheColourImageHoldsTheAlpha) {
  Bytes rgba = QuadrantPixels(64, 32, false);
  for (int y = 0; y < 32; ++y)
    for (int x = 32; x < 64; ++x) rgba[4 * (64 * y + x) + 3] = std::uint8_t(60 + x);
  Bytes rgb, bgra;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    bgra.insert(bgra.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
  }
  const std::vector<std::pair<const char*, Bytes>> files = {
    {"PNG", EncodePng({.width = 64, .height = 32}, rgba)},
    {"JPEG", EncodeJpeg({.width = 64, .height = 32}, rgb)},
    {"WebP", EncodeWebp({.width = 64, .height = 32}, bgra)},
#if VISAGE_HEIF
    {"AVIF", EncodeHeif({.width = 64, .height = 32, .avif = true, .alpha = true}, rgba)},
#endif
  };
  for (const auto& [format, file] : files) {
    SCOPED_TRACE(format);
    const Decoded whole = Decode(file);
    ExpectWellFormed(whole, 64, 32);  // its alpha image holds each colour pixel's alpha
    Decoded lean;
    lean.outcome = DecodeSourcePhoto(file, lean.color, lean.colorSize, lean.alpha, lean.alphaSize,
                                     /*alphaImage=*/false);
    ASSERT_EQ(lean.outcome.result, PhotoLoadResult::kLoaded);
    EXPECT_EQ(lean.colorSize, whole.colorSize);
    ASSERT_EQ(lean.color.size(), whole.color.size());
    EXPECT_EQ(0, std::memcmp(lean.color.data(), whole.color.data(), whole.color.size()));
    EXPECT_TRUE(lean.alpha.empty());
    EXPECT_EQ(lean.alphaSize, 0);
  }
}

// ---- formats named, and refusals ------------------------------------------

Bytes Head(std::string_view start, std::size_t size = 32) {
  Bytes head(start.begin(), start.end());
  head.resize(std::max(size, head.size()), 0x11);
  return head;
}

Bytes Ftyp(std::string_view major, std::string_view compatible) {
  const std::string box = std::string("\0\0\0", 3) + char(16 + compatible.size()) + "ftyp" +
                          std::string(major) + std::string(4, '\0') + std::string(compatible);
  return Head(box);
}

TEST(PhotoFormats, EachIsToldByItsFirstBytes) {
  using namespace std::string_view_literals;
  struct Case {
    const char* name;
    Bytes head;
    PhotoFormat format;
    std::string_view named;
  };
  const Case cases[] = {
      {"webp", Head("RIFF\x10\0\0\0WEBPVP8L"sv), PhotoFormat::kWebp, "WebP"},
      {"riff, not webp", Head("RIFF\x10\0\0\0AVI LIST"sv), PhotoFormat::kUnknown, ""},
      {"heic", Ftyp("heic", "mif1heic"), PhotoFormat::kHeif, "HEIC"},
      {"avif", Ftyp("avif", "mif1miaf"), PhotoFormat::kHeif, "AVIF"},
      {"avif by a compatible brand", Ftyp("mif1", "mif1avif"), PhotoFormat::kHeif, "AVIF"},
      {"mp4 video", Ftyp("isom", "isomavc1"), PhotoFormat::kUnknown, ""},
      {"canon cr3", Ftyp("crx ", "crx isom"), PhotoFormat::kUnknown, "CR3"},
      {"tiff, little-endian", Head("II*\0\x08\0\0\0"sv), PhotoFormat::kUnknown, "TIFF"},
      {"tiff, big-endian", Head("MM\0*\0\0\0\x08"sv), PhotoFormat::kUnknown, "TIFF"},
      {"canon cr2", Head("II*\0\x10\0\0\0CR\x02\0"sv), PhotoFormat::kUnknown, "CR2"},
      {"gif", Head("GIF89a"), PhotoFormat::kUnknown, "GIF"},
      {"photoshop", Head("8BPS\0\x01"sv), PhotoFormat::kUnknown, "PSD"},
      {"icon", Head("\0\0\1\0\1\0\x10\x10"sv), PhotoFormat::kUnknown, "ICO"},
      {"jpeg xl codestream", Head("\xFF\x0A\xFA"sv), PhotoFormat::kUnknown, "JPEG XL"},
      {"jpeg xl container", Head("\0\0\0\x0CJXL \r\n\x87\n"sv), PhotoFormat::kUnknown, "JPEG XL"},
      {"jpeg 2000", Head("\0\0\0\x0CjP  \r\n\x87\n"sv), PhotoFormat::kUnknown, "JPEG 2000"},
      {"netpbm", Head("P6\n640 480\n255\n"), PhotoFormat::kUnknown, "PNM"},
      {"text", Head("Portrait notes"), PhotoFormat::kUnknown, ""},
      {"zeros", Bytes(32, 0), PhotoFormat::kUnknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SniffPhotoFormat(c.head), c.format);
    EXPECT_EQ(PhotoFormatName(c.head), c.named);
    if (c.format != PhotoFormat::kUnknown) continue;
    const Decoded d = Decode(c.head);
    EXPECT_EQ(d.outcome.result,
              c.named.empty() ? PhotoLoadResult::kNotPicture : PhotoLoadResult::kUnreadableFormat);
    if (!c.named.empty()) {
      EXPECT_EQ(d.outcome.reason, c.named);
    }
  }
}

void PutLe(Bytes& file, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[at + i] = std::uint8_t(value >> 8 * i);
}

std::size_t Find(const Bytes& file, std::string_view what) {
  return std::search(file.begin(), file.end(), what.begin(), what.end()) - file.begin();
}

TEST(ModernRefusal, EachClassWithItsReason) {
  const Bytes lossless = EncodeWebp({.width = 32, .height = 16}, QuadrantPixels(32, 16, true));
  const Bytes lossy =
      EncodeWebp({.width = 32, .height = 16, .lossless = false}, QuadrantPixels(32, 16, true));
  const Bytes exif =
      EncodeWebp({.width = 32, .height = 16, .orientation = 6}, QuadrantPixels(32, 16, true));
  Bytes hugeCanvas = exif;  // VP8X declaring 20000 x 20000
  PutLe(hugeCanvas, Find(exif, "VP8X") + 8 + 4, 19999, 3);
  PutLe(hugeCanvas, Find(exif, "VP8X") + 8 + 7, 19999, 3);
  Bytes hugeLossless = lossless;  // VP8L declaring 16384 x 16384
  PutLe(hugeLossless, Find(lossless, "VP8L") + 8 + 1, 0x0FFFFFFF, 4);
  Bytes notFirst = lossless;
  std::memcpy(notFirst.data() + 12, "JUNK", 4);
  Bytes oversizedChunk = lossless;  // a 4 GiB bitstream chunk in a small file
  PutLe(oversizedChunk, 16, 0xFFFFFFF0, 4);
  Bytes zeroWidth = lossy;  // the VP8 frame header's width 0
  PutLe(zeroWidth, Find(lossy, "VP8 ") + 8 + 6, 0, 2);
  // Whole, with the animation flag, a canvas and an ANIM chunk, and no frame.
  Bytes noFrame = {'R', 'I', 'F', 'F', 0, 0,    0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8',
                   'X', 10,  0,   0,   0, 0x02, 0, 0, 0,   31,  0,   0,   15,  0,   0,
                   'A', 'N', 'I', 'M', 6, 0,    0, 0, 0,   0,   0,   0,   0,   0};
  PutLe(noFrame, 4, static_cast<std::uint32_t>(noFrame.size() - 8), 4);
  struct Case {
    const char* name;
    Bytes file;
    PhotoLoadResult result;
    std::string reasonStart;
  };
  std::vector<Case> cases = {
      {"webp cut in its data", Bytes(lossy.begin(), lossy.end() - 20), PhotoLoadResult::kDamaged,
       "文件不完整"},
      {"webp cut in its header", Bytes(lossless.begin(), lossless.begin() + 14),
       PhotoLoadResult::kDamaged, "文件不完整"},
      {"webp with another first chunk", notFirst, PhotoLoadResult::kDamaged, "数据有误"},
      {"webp bitstream chunk beyond the file", oversizedChunk, PhotoLoadResult::kDamaged,
       "数据有误：WebP数据块大于图片所需"},
      {"webp canvas too large", hugeCanvas, PhotoLoadResult::kTooLarge,
       "20000×20000像素，超过2亿像素的上限"},
      {"webp bitstream too large", hugeLossless, PhotoLoadResult::kTooLarge, "16384×16384像素"},
      {"webp of width 0", zeroWidth, PhotoLoadResult::kDamaged,
       "数据有误：WebP图像的宽度或高度为0"},
      {"webp animation without a frame", noFrame, PhotoLoadResult::kDamaged,
       "数据有误：动画WebP中没有任何帧"},
      {"webp animation cut before its frame", Bytes(noFrame.begin(), noFrame.end() - 4),
       PhotoLoadResult::kDamaged, "文件不完整"},
  };
#if VISAGE_HEIF
  const Bytes heic = EncodeHeif({.width = 64, .height = 32}, QuadrantPixels(64, 32, false));
  Bytes hugeHeic = heic;  // every ispe (the picture's and its tile's) declaring 16000 x 16000
  for (std::size_t ispe = Find(heic, "ispe"); ispe < heic.size();
       ispe = ispe + 4 + Find(Bytes(heic.begin() + ispe + 4, heic.end()), "ispe")) {
    for (std::size_t at : {ispe + 8, ispe + 12}) {
      hugeHeic[at] = 0, hugeHeic[at + 1] = 0, hugeHeic[at + 2] = 0x3E, hugeHeic[at + 3] = 0x80;
    }
  }
  Bytes zeroHeic = heic, sizelessHeic = heic;  // every ispe 0 x 0, or no ispe at all
  for (std::size_t ispe = Find(heic, "ispe"); ispe < heic.size();
       ispe = ispe + 4 + Find(Bytes(heic.begin() + ispe + 4, heic.end()), "ispe")) {
    for (std::size_t at = ispe + 8; at < ispe + 16; ++at) zeroHeic[at] = 0;
    std::memcpy(sizelessHeic.data() + ispe, "free", 4);
  }
  cases.insert(cases.end(),
               {
                   {"heic of 0 x 0", zeroHeic, PhotoLoadResult::kDamaged,
                    "数据有误：HEIF图像的大小为0或未声明（0×0）"},
                   {"heic without a size", sizelessHeic, PhotoLoadResult::kDamaged,
                    "数据有误：HEIF图像的大小为0或未声明"},
                   {"heic cut in its data", Bytes(heic.begin(), heic.end() - 40),
                    PhotoLoadResult::kDamaged, "文件不完整"},
                   {"heic cut in its boxes", Bytes(heic.begin(), heic.begin() + 100),
                    PhotoLoadResult::kDamaged, ""},
                   {"heic too large", hugeHeic, PhotoLoadResult::kTooLarge, "16000×16000像素"},
               });
#endif

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.file);
    EXPECT_EQ(d.outcome.result, c.result);
    EXPECT_EQ(d.outcome.reason.rfind(c.reasonStart, 0), 0u) << d.outcome.reason;
    EXPECT_TRUE(d.color.empty() && d.alpha.empty());
  }
}

}  // namespace
}  // namespace visage::testing
