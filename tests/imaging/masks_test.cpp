/*
 * Pins the built-in mask table to known sizes, shapes and gray levels, then checks how LoadMasks
 * turns such a table into the pointers in g_masks. The pixel tests read through Resource and At,
 * which look at the table directly and need no loading. At takes one byte for a pixel's gray
 * level, which holds because the layout test demands three equal bytes. The loader tests change
 * the global g_masks, so they run in a fixture that restores it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/masks.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage {
namespace {

// Searches the table by resource number, not by position. A missing number leaves no reference to
// return, so the failure is recorded and the whole test program stops.
const MaskResource& Resource(int name) {
  for (const MaskResource& r : BuiltInMaskResources()) {
    if (r.name == name) return r;
  }
  ADD_FAILURE() << "no resource " << name;
  std::abort();
}

// Gray level at column x, row y of the mask of kind index `kind`.
int At(int kind, int x, int y) {
  // Rows follow each other without padding, three bytes to a pixel. At(0, 120, 120) with a grid
  // 256 wide reads byte 3 * (120 * 256 + 120) = 92520.
  return Resource(kFirstMaskResource + kind).data[3 * (y * kMaskGrids[kind].width + x)];
}

TEST(BuiltInMasks, HaveTheirSizesAndLayout) {
  const std::size_t sizes[] = {196610, 1572866, 98306, 49154, 12290};
  ASSERT_EQ(BuiltInMaskResources().size(), 5u);
  for (int kind = 0; kind < kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    const MaskResource& r = Resource(kFirstMaskResource + kind);
    ASSERT_EQ(r.size, sizes[kind]);
    ASSERT_EQ(r.size, MaskPixelBytes(kind) + 2);
    EXPECT_EQ(r.data[r.size - 2], 0);
    EXPECT_EQ(r.data[r.size - 1], 0);
    // The bound leaves out the two closing zero bytes. With 196610 bytes the last pixel starts at
    // 196605; the next step, 196608, fails the test because 196608 + 2 is not below 196610.
    for (std::size_t i = 0; i + 2 < r.size; i += 3) {
      ASSERT_EQ(r.data[i], r.data[i + 1]) << i;
      ASSERT_EQ(r.data[i], r.data[i + 2]) << i;
    }
  }
}

// The non-zero pixels fill exactly the reduced picture's rectangle at the top-left.
TEST(BuiltInMasks, AreZeroOutsideTheirRectangle) {
  const int rect[][2] = {{240, 240}, {422, 600}, {204, 120}, {96, 82}, {48, 48}};
  for (int kind = 0; kind < kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    // Starting at -1 makes a mask without any non-zero pixel measure 0 by 0 instead of 1 by 1.
    int right = -1, bottom = -1;
    for (int y = 0; y < kMaskGrids[kind].height; ++y) {
      for (int x = 0; x < kMaskGrids[kind].width; ++x) {
        if (At(kind, x, y) != 0) {
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
      }
    }
    EXPECT_EQ(right + 1, rect[kind][0]);
    EXPECT_EQ(bottom + 1, rect[kind][1]);
  }
}

TEST(BuiltInMasks, HoldTheirTellingValues) {
  // The row stride follows the canvas: pixel (0, 1) of mask 130 starts at byte 768.
  EXPECT_GT(Resource(130).data[768], 0);
  // Byte 720 is 3 * 240, the first pixel right of the rectangle in row 0. Were rows packed at 240
  // pixels, it would be the start of row 1 and not zero.
  EXPECT_EQ(Resource(130).data[720], 0);
  EXPECT_EQ(At(0, 240, 0), 0);
  EXPECT_EQ(At(0, 0, 240), 0);
  EXPECT_EQ(At(0, 120, 120), 255);
  EXPECT_EQ(At(2, 0, 0), 255);
  EXPECT_EQ(At(2, 203, 119), 255);
  EXPECT_EQ(At(2, 204, 0), 0);
  EXPECT_EQ(At(2, 0, 120), 0);
  EXPECT_EQ(At(4, 10, 10), 255);
  for (int x = 0; x < 48; ++x) {
    for (int y = 0; y < 48; ++y) {
      const int level = At(4, x, y);
      if (y == 0 || y == 47) {
        EXPECT_TRUE(level == 243 || level == 244) << x << "," << y;
      } else {
        EXPECT_EQ(level, 255) << x << "," << y;
      }
    }
  }
  for (int x = 0; x < 204; ++x) {
    for (int y = 0; y < 120; ++y) ASSERT_EQ(At(2, x, y), 255) << x << "," << y;
  }
}

TEST(BuiltInMasks, SoftRectanglesHaveTheirCornersAndPlateaus) {
  struct Case {
    int kind, width, height, maxCorner;
    int plateauLeft, plateauTop, plateauRight, plateauBottom;  // inner bounds, inclusive
  };
  // The last four numbers bound the area that must be 255 throughout. For kind 0 the probes 12
  // pixels outside it fall on columns 44 - 12 = 32 and 196 + 12 = 208, both at half height.
  const Case cases[] = {{0, 240, 240, 4, 44, 40, 196, 196}, {1, 422, 600, 2, 72, 64, 350, 528}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (int x : {0, c.width - 1}) {
      for (int y : {0, c.height - 1}) EXPECT_LE(At(c.kind, x, y), c.maxCorner) << x << "," << y;
    }
    for (int y = c.plateauTop; y <= c.plateauBottom; ++y) {
      for (int x = c.plateauLeft; x <= c.plateauRight; ++x) ASSERT_EQ(At(c.kind, x, y), 255);
    }
    // and not much further: the soft edges are a few tens of pixels wide
    EXPECT_LT(At(c.kind, c.plateauLeft - 12, c.height / 2), 252);
    EXPECT_LT(At(c.kind, c.plateauRight + 12, c.height / 2), 252);
  }
}

// Along an edge, within the other direction's plateau, every pixel is the
// edge's profile plus a small grain: the averages match the sampled profile.
enum Side { kLeft, kRight, kTop, kBottom };

struct Edge {
  int kind;  // 0 (mask 130, sampled every 4 pixels) or 1 (mask 131, every 8)
  Side side;
  std::vector<int> levels;
};

// For each sampled distance d from the side, collects the line of pixels parallel to that side and
// compares its mean with the expected level. Staying within the other direction's plateau keeps
// the neighbouring soft edges out of the mean.
void ExpectProfile(const Edge& e) {
  SCOPED_TRACE(::testing::Message() << "mask " << 130 + e.kind << " side " << e.side);
  const int width = e.kind == 0 ? 240 : 422;
  const int height = e.kind == 0 ? 240 : 600;
  const int step = e.kind == 0 ? 4 : 8;
  const bool vertical = e.side == kLeft || e.side == kRight;
  // the other direction's plateau, averaged over
  const int from = e.kind == 0 ? 44 : 72;
  const int to = e.kind == 0 ? 196 : (vertical ? 528 : 350);
  for (std::size_t i = 0; i < e.levels.size(); ++i) {
    const int d = step * static_cast<int>(i);
    std::vector<int> values;
    for (int a = from; a <= to; ++a) {
      // Distances count inwards from the chosen side. For mask 131, side kRight, i = 2: d = 16, x
      // = 422 - 1 - 16 = 405, and the mean over rows 72 to 528 must lie within 3 of 69.
      const int x = e.side == kLeft ? d : e.side == kRight ? width - 1 - d : a;
      const int y = e.side == kTop ? d : e.side == kBottom ? height - 1 - d : a;
      values.push_back(At(e.kind, x, y));
    }
    double sum = 0, grain = 0;
    for (int v : values) sum += v;
    const double mean = sum / values.size();
    for (int v : values) {
      EXPECT_LE(std::abs(v - mean), 5) << "d " << d;
      grain += std::abs(v - mean);
    }
    EXPECT_NEAR(mean, e.levels[i], 3) << "d " << d;
    EXPECT_LT(grain / values.size(), 1.0) << "d " << d;
  }
}

TEST(BuiltInMasks, SoftEdgesFollowTheirProfiles) {
  const Edge edges[] = {
      {0, kLeft, {19, 46, 80, 118, 155, 187, 212, 229, 241, 247, 252, 255}},
      {0, kRight, {25, 53, 89, 127, 164, 193, 216, 232, 243, 249, 253, 255}},
      {0, kTop, {71, 108, 146, 179, 206, 225, 238, 246, 251, 254, 255, 255}},
      {0, kBottom, {25, 54, 89, 127, 163, 193, 216, 232, 243, 249, 253, 255}},
      {1, kLeft, {4, 26, 68, 120, 169, 207, 231, 245, 252, 255}},
      {1, kRight, {4, 26, 69, 120, 169, 206, 231, 245, 251, 255}},
      {1, kTop, {51, 99, 151, 194, 223, 241, 249, 254, 255, 255}},
      {1, kBottom, {5, 32, 76, 128, 176, 211, 234, 246, 252, 255}},
  };
  for (const Edge& e : edges) ExpectProfile(e);
}

TEST(BuiltInMasks, Mask133FadesToTheRightAlikeInEveryRow) {
  // Comparing every row with row 0 lets the checks below sample row 0 alone.
  for (int y = 1; y < 82; ++y) {
    for (int x = 0; x < 96; ++x) ASSERT_EQ(At(3, x, y), At(3, x, 0)) << x << "," << y;
  }
  for (int x = 0; x <= 39; ++x) EXPECT_EQ(At(3, x, 0), 255) << x;
  const int levels[] = {39, 62, 90, 119, 147, 172, 194, 212, 225, 236, 243, 248, 251, 254, 255};
  // Samples run from the right edge inwards: i = 0 is column 95 and i = 14 is column 39, where the
  // fade meets the flat 255 part checked above.
  for (int i = 0; i < 15; ++i) EXPECT_NEAR(At(3, 95 - 4 * i, 0), levels[i], 3) << "d " << 4 * i;
}

// Keeps g_masks as the test found it.
class LoadMasksTest : public ::testing::Test {
 protected:
  void TearDown() override { g_masks = m_saved; }

  // What LoadMasks printed for `table`.
  static std::string Diagnostics(std::span<const MaskResource> table) {
    const testing::TempDir dir;
    const std::string file = (dir / "diagnostics.txt").string();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return "cannot write " + file;
    LoadMasks(table, out);
    // Closing flushes the buffered text, so it must come before the file is read.
    std::fclose(out);
    const testing::Bytes text = testing::ReadFile(file);
    return std::string(text.begin(), text.end());
  }

 private:
  std::array<const std::uint8_t*, kKindCount> m_saved = g_masks;
};

TEST_F(LoadMasksTest, LoadsTheBuiltInTableSilently) {
  EXPECT_EQ(Diagnostics(BuiltInMaskResources()), "");
  for (int i = 0; i < kKindCount; ++i) EXPECT_EQ(g_masks[i], Resource(130 + i).data);
}

TEST_F(LoadMasksTest, SaysWhichResourceFailedAndLeavesItsEntryNull) {
  // Edits go to a copy of the table. Its entries still point at the built-in pixels, so the
  // pointer comparisons below hold for the entries left alone.
  std::vector<MaskResource> table(BuiltInMaskResources().begin(), BuiltInMaskResources().end());
  std::erase_if(table, [](const MaskResource& r) { return r.name == 133; });
  EXPECT_EQ(Diagnostics(table), "133 can not find\n");
  EXPECT_EQ(g_masks[3], nullptr);
  EXPECT_EQ(g_masks[2], Resource(132).data);
  EXPECT_EQ(g_masks[4], Resource(134).data);

  // With 133 already gone, this gives each kind of failure once: a null data pointer, a missing
  // entry and a wrong size. The messages come in order of resource number, and 131 still loads.
  for (MaskResource& r : table) {
    if (r.name == 130) r.data = nullptr;
    if (r.name == 134) r.size = 100;
  }
  EXPECT_EQ(Diagnostics(table), "130 LoadResource err\n133 can not find\n134 LockResource err\n");
  EXPECT_EQ(g_masks[0], nullptr);
  EXPECT_EQ(g_masks[1], Resource(131).data);
  EXPECT_EQ(g_masks[4], nullptr);
  EXPECT_EQ(Diagnostics({}),
            "130 can not find\n131 can not find\n132 can not find\n133 can not find\n"
            "134 can not find\n");
}

}  // namespace
}  // namespace visage
