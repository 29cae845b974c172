#include <gtest/gtest.h>

#include <cstring>

#include "imaging/source_bmp.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage {
namespace {

using testing::Bytes;
using testing::Distinct;

struct Images {
  BmpLoadResult result;
  ByteBuffer color, alpha;
  std::int32_t colorSize = -1, alphaSize = -1;
  bool opaque = false;
};

Images Load(const std::filesystem::path& path) {
  Images i;
  i.result = LoadSourceBmp(path, i.color, i.colorSize, i.alpha, i.alphaSize, &i.opaque);
  return i;
}

Images Decode(const Bytes& file) {
  Images i;
  i.result = DecodeSourceBmp(file, i.color, i.colorSize, i.alpha, i.alphaSize);
  return i;
}

bool Same(const ByteBuffer& a, const ByteBuffer& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Reading from disk streams the pixels in bands; it must give what decoding
// the whole file from memory gives, byte for byte, and say of its opacity what
// a pass over the colour image would.
void ExpectLoadMatchesDecode(const Bytes& file) {
  const testing::TempDir dir;
  testing::WriteFile(dir / "source.bmp", file);
  const Images loaded = Load(dir / "source.bmp");
  const Images decoded = Decode(file);
  ASSERT_EQ(loaded.result, decoded.result);
  EXPECT_EQ(loaded.colorSize, decoded.colorSize);
  EXPECT_EQ(loaded.alphaSize, decoded.alphaSize);
  EXPECT_TRUE(Same(loaded.color, decoded.color));
  EXPECT_TRUE(Same(loaded.alpha, decoded.alpha));
  EXPECT_EQ(loaded.opaque, IsOpaqueBmp32({decoded.color.data(), decoded.color.size()}));
}

TEST(LoadSourceBmp, MatchesDecodingFromMemory) {
  struct Case {
    int width, rows, bits;
    bool bottomUp;
  };
  // Big enough for several bands, narrow enough for more rows than one read takes.
  const Case cases[] = {{3, 2, 24, true},        {5, 3, 32, false},      {1100, 1500, 32, true},
                        {1100, 1500, 32, false}, {1001, 2500, 24, true}, {3, 3000, 32, true},
                        {3, 3000, 24, false},    {1, 1, 24, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.rows << "x" << c.bits);
    ExpectLoadMatchesDecode(testing::MakeBmp(Distinct, c.width, c.rows, c.bits, c.bottomUp));
  }
  // Fourth bytes all 0, and all 0 but the last one read.
  const auto clear = [](int x, int y) {
    return testing::Pixel{1, 2, static_cast<std::uint8_t>(x + y), 0};
  };
  const auto lastSeen = [&](int x, int y) {
    return x == 699 && y == 0 ? Distinct(x, y) : clear(x, y);
  };
  ExpectLoadMatchesDecode(testing::MakeBmp(clear, 700, 1900, 32, true));
  ExpectLoadMatchesDecode(testing::MakeBmp(lastSeen, 700, 1900, 32, true));
  // Fourth bytes all 255, and all 255 but the last one read.
  const auto full = [](int x, int y) {
    return testing::Pixel{1, 2, static_cast<std::uint8_t>(x + y), 255};
  };
  const auto lastLess = [&](int x, int y) {
    return x == 699 && y == 0 ? testing::Pixel{1, 2, 3, 254} : full(x, y);
  };
  ExpectLoadMatchesDecode(testing::MakeBmp(full, 700, 1900, 32, true));
  ExpectLoadMatchesDecode(testing::MakeBmp(lastLess, 700, 1900, 32, true));
}

// Without the alpha image a picture loads its colour image alone, whose fourth
// bytes hold what the alpha image would: each pixel's alpha in blue, green
// and red (its own fourth byte is never drawn). Also when no fourth byte of a 32-bit file is set,
// and the picture is taken as opaque.
TEST(LoadSourceBmp, WithoutTheAlphaImageTheColourImageHoldsItsValues) {
  const testing::TempDir dir;
  const auto unset = [](int x, int y) {
    testing::Pixel p = Distinct(x, y);
    p.a = 0;
    return p;
  };
  for (const auto& [bits, picture] :
       {std::pair<int, testing::Picture>{24, Distinct}, {32, Distinct}, {32, unset}}) {
    SCOPED_TRACE(bits);
    testing::WriteFile(dir / "source.bmp", testing::MakeBmp(picture, 7, 5, bits, true));
    const Images whole = Load(dir / "source.bmp");
    Images lean;
    lean.result = LoadSourceBmp(dir / "source.bmp", lean.color, lean.colorSize, lean.alpha,
                                lean.alphaSize, &lean.opaque, /*alphaImage=*/false);
    ASSERT_EQ(lean.result, BmpLoadResult::kLoaded);
    EXPECT_TRUE(Same(lean.color, whole.color));
    EXPECT_EQ(lean.colorSize, whole.colorSize);
    EXPECT_EQ(lean.opaque, whole.opaque);
    EXPECT_TRUE(lean.alpha.empty());
    EXPECT_EQ(lean.alphaSize, 0);
    ASSERT_EQ(whole.alpha.size(), lean.color.size());
    for (std::size_t i = 54; i + 4 <= lean.color.size(); i += 4) {
      const std::uint8_t alpha = lean.color.data()[i + 3];
      const std::uint8_t* gray = whole.alpha.data() + i;
      ASSERT_TRUE(gray[0] == alpha && gray[1] == alpha && gray[2] == alpha) << i;
    }
  }
}

TEST(LoadSourceBmp, RefusesLikeTheDecoder) {
  const Bytes whole = testing::MakeBmp(Distinct, 3, 2, 24, true);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    ExpectLoadMatchesDecode(
        Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
  }
  Bytes eightBit = whole;
  eightBit[28] = 8;
  ExpectLoadMatchesDecode(eightBit);
}

TEST(LoadSourceBmp, UnreadablePathsFailAndLeaveTheOutputsAlone) {
  const testing::TempDir dir;
  for (const std::filesystem::path& path :
       {dir / "missing.bmp", dir.path(), std::filesystem::path()}) {
    ByteBuffer color = ByteBuffer::Allocate(1);
    ByteBuffer alpha;
    const std::uint8_t* colorData = color.data();
    std::int32_t colorSize = 1;
    std::int32_t alphaSize = 0;
    EXPECT_EQ(LoadSourceBmp(path, color, colorSize, alpha, alphaSize), BmpLoadResult::kReadFailed);
    EXPECT_EQ(color.data(), colorData);
    EXPECT_TRUE(alpha.empty());
    EXPECT_EQ(colorSize, 1);
    EXPECT_EQ(alphaSize, 0);
  }
}

}  // namespace
}  // namespace visage
