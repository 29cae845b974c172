/*
 * Decodes BMP files built in memory and checks the two 32-bit images that come out, one of colour
 * and one of alpha. Accepted files go through Decode and ExpectImages, which compare sizes,
 * headers and every pixel with the function that drew the picture. Refused files go through
 * ExpectRefused, which also demands that the caller's buffers and sizes stay untouched. The
 * pictures vary in depth, row order, padding and size, since the result must depend on none of
 * these beyond the alpha rule for 32-bit files.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "imaging/bmp_header.h"
#include "imaging/source_bmp.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage {
namespace {

using testing::Bytes;
using testing::Distinct;
using testing::GetU32;
using testing::MakeBmp;
using testing::Pixel;
using testing::PixelAt;

// The sizes start at -1, which no decoded image can have, so a size the decoder left unset shows
// up in the comparisons.
struct Decoded {
  BmpLoadResult result;
  ByteBuffer color;
  std::int32_t colorSize = -1;
  ByteBuffer alpha;
  std::int32_t alphaSize = -1;
};

Decoded Decode(const Bytes& file) {
  Decoded d;
  d.result = DecodeSourceBmp(file, d.color, d.colorSize, d.alpha, d.alphaSize);
  return d;
}

// The header both images carry: the template with their size, width and height.
void ExpectHeader(const std::uint8_t* bmp, int width, int rows) {
  const std::uint32_t size = 54 + 4 * width * rows;
  std::uint8_t expected[kBmpHeaderSize];
  std::memcpy(expected, kBmpHeaderTemplate.data(), kBmpHeaderSize);
  for (int i = 0; i < 4; ++i) {
    expected[2 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    expected[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    // The height is written negative, which in a BMP means the top row comes first. For 3 rows, -3
    // becomes the bytes FD FF FF FF.
    expected[22 + i] = static_cast<std::uint8_t>(-rows >> (8 * i));
  }
  EXPECT_EQ(0, std::memcmp(bmp, expected, kBmpHeaderSize));
}

// Checks both images against `picture` with the alpha the decoder should give.
void ExpectImages(const Decoded& d, const testing::Picture& picture, int width, int rows,
                  bool opaque) {
  // A failed assert leaves only this helper, not the calling test. The asserts come first so that
  // the pixel loops never read a buffer that is missing or too short.
  ASSERT_EQ(d.result, BmpLoadResult::kLoaded);
  const std::int32_t size = 54 + 4 * width * rows;
  ASSERT_EQ(d.colorSize, size);
  ASSERT_EQ(d.alphaSize, size);
  ASSERT_EQ(d.color.size(), static_cast<std::size_t>(size));
  ASSERT_EQ(d.alpha.size(), static_cast<std::size_t>(size));
  ExpectHeader(d.color.data(), width, rows);
  ExpectHeader(d.alpha.data(), width, rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      Pixel want = picture(x, y);
      // With `opaque` set, the picture's own alpha is disregarded: 24-bit files have none, and
      // 32-bit files with only zeros there count as fully opaque.
      if (opaque) want.a = 255;
      ASSERT_EQ(PixelAt(d.color.data(), width, x, y), want) << x << "," << y;
      // The alpha image is a grey picture: an alpha of 128 must appear as 128 in all four bytes.
      ASSERT_EQ(PixelAt(d.alpha.data(), width, x, y), (Pixel{want.a, want.a, want.a, want.a}));
    }
  }
}

// Widths from one pixel to past the eight-pixel steps, with every remainder
// and every padding: each pixel lands in its place, whichever loop moved it.
TEST(DecodeSourceBmp, TwentyFourBitRowsOfEveryPaddingInBothOrders) {
  // A 24-bit row is padded to a multiple of 4 bytes, which takes width % 4 bytes: 5 pixels are 15
  // bytes and need 1, 23 pixels are 69 bytes and need 3.
  for (int width : {1, 2, 3, 4, 5, 10, 11, 12, 16, 17, 18, 19, 23, 37}) {
    for (int rows : {1, 2, 3, 5}) {
      for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(::testing::Message()
                     << width << "x" << rows << (bottomUp ? " bottom-up" : ""));
        ExpectImages(Decode(MakeBmp(Distinct, width, rows, 24, bottomUp)), Distinct, width, rows,
                     true);
      }
    }
  }
}

TEST(DecodeSourceBmp, ThirtyTwoBitPixelsKeepTheirBytesAndAlpha) {
  for (int rows : {1, 2, 3}) {
    for (bool bottomUp : {true, false}) {
      SCOPED_TRACE(::testing::Message() << rows << (bottomUp ? " bottom-up" : ""));
      ExpectImages(Decode(MakeBmp(Distinct, 3, rows, 32, bottomUp)), Distinct, 3, rows, false);
    }
  }
  // Half-transparent colours must come back as stored. Multiplying them by alpha would turn 10,
  // 20, 30 into about 5, 10, 15.
  const auto half = [](int, int) { return Pixel{10, 20, 30, 128}; };
  ExpectImages(Decode(MakeBmp(half, 1, 1, 32, true)), half, 1, 1, false);
}

TEST(DecodeSourceBmp, BottomUpTwoByThreeFromTheExample) {
  const Decoded d = Decode(MakeBmp(Distinct, 2, 3, 24, true));
  ASSERT_EQ(d.result, BmpLoadResult::kLoaded);
  // The output takes 54 + 4 * 2 * 3 = 78 bytes.
  EXPECT_EQ(d.colorSize, 78);
  EXPECT_EQ(GetU32(d.color.data() + 2), 78u);
  EXPECT_EQ(static_cast<std::int32_t>(GetU32(d.color.data() + 22)), -3);
  // The file's first stored row is the picture's last.
  const Bytes file = MakeBmp(Distinct, 2, 3, 24, true);
  // Row 2 of the output starts at 54 + 2 * 8 = 70, and its first blue byte must be the first pixel
  // byte of the bottom-up file.
  EXPECT_EQ(d.color.data()[54 + 2 * 4 * 2], file[54]);
}

TEST(DecodeSourceBmp, BothRowOrdersGiveTheSameBytes) {
  for (int bits : {24, 32}) {
    const Decoded up = Decode(MakeBmp(Distinct, 5, 3, bits, true));
    const Decoded down = Decode(MakeBmp(Distinct, 5, 3, bits, false));
    ASSERT_EQ(up.color.size(), down.color.size());
    EXPECT_EQ(0, std::memcmp(up.color.data(), down.color.data(), up.color.size()));
    EXPECT_EQ(0, std::memcmp(up.alpha.data(), down.alpha.data(), up.alpha.size()));
  }
}

TEST(DecodeSourceBmp, AllZeroFourthBytesMeanOpaque) {
  // Large enough to be worked on in several bands.
  for (const std::pair<int, int>& size : {std::pair{3, 2}, std::pair{1100, 1500}}) {
    const int width = size.first;
    const int rows = size.second;
    SCOPED_TRACE(::testing::Message() << width << "x" << rows);
    // Blue still varies from pixel to pixel, so a misplaced pixel is noticed even though all the
    // fourth bytes are 0.
    const auto clear = [](int x, int y) { return Pixel{Distinct(x, y).b, 9, 8, 0}; };
    ExpectImages(Decode(MakeBmp(clear, width, rows, 32, true)), clear, width, rows, true);
    // One non-zero fourth byte anywhere, even the last one read, keeps them all.
    const auto lastSeen = [&](int x, int y) {
      // The file is bottom-up, so the right end of the top row is stored last. Its fourth byte of
      // 1 must make the zeros of all earlier pixels count as real alpha, including those in bands
      // already worked on.
      return x == width - 1 && y == 0 ? Pixel{1, 2, 3, 1} : clear(x, y);
    };
    ExpectImages(Decode(MakeBmp(lastSeen, width, rows, 32, true)), lastSeen, width, rows, false);
  }
}

TEST(DecodeSourceBmp, ReadsFromThePixelOffsetPastALongerHeader) {
  // The pixels start at 54 + 70 = 124 here and at 138 below, so a decoder that assumed 54 would
  // take header bytes for pixels.
  const Bytes rows = testing::EncodeRows(Distinct, 3, 2, 32, true);
  ExpectImages(Decode(MakeBmp(3, 2, 32, rows, 54 + 70)), Distinct, 3, 2, false);
  ExpectImages(Decode(MakeBmp(3, 2, 24, testing::EncodeRows(Distinct, 3, 2, 24, true), 138)),
               Distinct, 3, 2, true);
}

TEST(DecodeSourceBmp, BytesAfterThePixelsAreIgnored) {
  Bytes file = MakeBmp(Distinct, 3, 2, 24, false);
  // The size field keeps its old value. The decoder accepts the longer file, whereas CheckBmpFile
  // calls such a file damaged.
  file.resize(file.size() + 5, 0xAB);
  ExpectImages(Decode(file), Distinct, 3, 2, true);
}

// A refused file leaves the four out-parameters exactly as they were.
void ExpectRefused(const Bytes& file, BmpLoadResult expected) {
  // The two buffers differ in size and their addresses are remembered, so swapping, freeing or
  // reallocating either one is noticed, not just a changed size.
  ByteBuffer color = ByteBuffer::Allocate(3);
  ByteBuffer alpha = ByteBuffer::Allocate(5);
  const std::uint8_t* colorData = color.data();
  const std::uint8_t* alphaData = alpha.data();
  std::int32_t colorSize = 3;
  std::int32_t alphaSize = 5;
  EXPECT_EQ(DecodeSourceBmp(file, color, colorSize, alpha, alphaSize), expected);
  EXPECT_EQ(color.data(), colorData);
  EXPECT_EQ(alpha.data(), alphaData);
  EXPECT_EQ(colorSize, 3);
  EXPECT_EQ(alphaSize, 5);
}

// One way to spoil a valid file, with the result it must lead to whatever the file's depth.
struct Refusal {
  const char* name;
  std::function<void(Bytes&)> change;
  BmpLoadResult result;
};

TEST(DecodeSourceBmp, RefusesWithTheReasonThatApplies) {
  using R = BmpLoadResult;
  // The returned function outlives this call, so it captures offset and value by copy. Each use
  // overwrites four little-endian bytes.
  const auto set = [](std::size_t offset, std::uint32_t value) {
    return [=](Bytes& f) { testing::PutU32(f, offset, value); };
  };
  // Offset 10 holds the pixel offset, 18 the width and 22 the height. At 28 the depth and the
  // compression are two 16-bit fields, so 32 | 3 << 16 writes 32 bits with compression 3. The
  // limit is 200,000,000 pixels: 20000 * 10000 just meets it and fails only for its missing rows,
  // while 10001 rows exceed it. 65536 * 32768 pixels need 2^33 bytes, which would wrap to 0 in 32
  // bits.
  const Refusal cases[] = {
      {"empty", [](Bytes& f) { f.clear(); }, R::kNotBmp},
      {"one byte B", [](Bytes& f) { f.resize(1); }, R::kNotBmp},
      {"signature BA", [](Bytes& f) { f[1] = 'A'; }, R::kNotBmp},
      {"signature mb", [](Bytes& f) { f[0] = 'b'; }, R::kNotBmp},
      {"1 bit", set(28, 1), R::kUnsupportedDepth},
      {"4 bits", set(28, 4), R::kUnsupportedDepth},
      {"8 bits", set(28, 8), R::kUnsupportedDepth},
      {"16 bits", set(28, 16), R::kUnsupportedDepth},
      {"32 bits, bit fields", set(28, 32 | 3 << 16), R::kUnsupportedDepth},
      {"24 bits, run-length", set(28, 24 | 1 << 16), R::kUnsupportedDepth},
      {"header of 31 bytes", [](Bytes& f) { f.resize(31); }, R::kReadFailed},
      {"width 0", set(18, 0), R::kReadFailed},
      {"width -1", set(18, 0xFFFFFFFF), R::kReadFailed},
      {"height 0", set(22, 0), R::kReadFailed},
      {"height INT_MIN", set(22, 0x80000000), R::kReadFailed},
      {"pixel offset past the end", set(10, 1000), R::kReadFailed},
      {"pixel offset 2^32-1", set(10, 0xFFFFFFFF), R::kReadFailed},
      {"one row missing", set(22, 3), R::kReadFailed},
      // The pixel limit comes before the rows the file must hold.
      {"pixel limit exactly, rows missing",
       [&](Bytes& f) {
         set(18, 20000)(f);
         set(22, 10000)(f);
       },
       R::kReadFailed},
      {"one row past the pixel limit",
       [&](Bytes& f) {
         set(18, 20000)(f);
         set(22, 10001)(f);
       },
       R::kTooLarge},
      {"4*W*H overflows 32 bits",
       [&](Bytes& f) {
         set(18, 65536)(f);
         set(22, 32768)(f);
       },
       R::kTooLarge},
      {"W*H overflows 64 bits",
       [&](Bytes& f) {
         set(18, INT32_MAX)(f);
         set(22, 0x80000001)(f);
       },
       R::kTooLarge},
      {"widest row", set(18, INT32_MAX), R::kTooLarge},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    for (int bits : {24, 32}) {
      // The file is built afresh for each case and depth, so one change never carries over into
      // the next.
      Bytes file = MakeBmp(Distinct, 3, 2, bits, true);
      c.change(file);
      ExpectRefused(file, c.result);
    }
  }
}

TEST(DecodeSourceBmp, EveryTruncationIsRefused) {
  for (int bits : {24, 32}) {
    const Bytes whole = MakeBmp(Distinct, 3, 2, bits, true);
    for (std::size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, " << length << " bytes");
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      // Below two bytes there is no signature to recognise. From two bytes on the file counts as a
      // BMP cut short, even when only the padding of its last row is lost.
      ExpectRefused(cut, length < 2 ? BmpLoadResult::kNotBmp : BmpLoadResult::kReadFailed);
    }
  }
}

}  // namespace
}  // namespace visage
