#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "placing/place_kinds.h"
#include "placing/placing_messages.h"
#include "placing/proposal.h"

namespace visage::placing {
namespace {

// The frames of kinds 32 to 36.
const std::array<FrameSize, kPlacedKinds> kFrames = {
    {{480, 480}, {422, 600}, {408, 240}, {288, 246}, {288, 288}}};

// A face 200 px from brow to chin, well inside a large picture.
const FaceLines kFace{1000.0, 1200.0, 1500.0};

// Where a point `below` face heights under the brow line lands in the frame,
// as a fraction of the frame's height.
double FrameFractionY(const KindPlacement& placed, FrameSize frame, double below) {
  const double sourceY = kFace.browY + below * kFace.Height();
  return (placed.y + sourceY * placed.scale) / frame.height;
}

// What each caption asks for, with the usual proportions of a head (in units
// of brow-to-chin height h from the brow line): hairline -0.45 h, crown
// -0.75 h, top of the hair -0.85 h, Adam's apple +1.45 h, chest +2.5 h,
// waist about +4.2 h.
struct CaptionCheck {
  int index;
  const char* what;
  double below;            // the point, in face heights below the brow line
  double lowest, highest;  // where it may fall, as a fraction of the frame's height
};

const CaptionCheck kCaptionChecks[] = {
    {0, "32: hair on top of the head near the top edge", -0.85, 0.0, 0.10},
    {0, "32: chest at the bottom edge", 2.5, 0.92, 1.08},
    {1, "33: half a head above the crown near the top edge", -1.625, -0.03, 0.05},
    {1, "33: waist at the bottom edge", 4.2, 0.92, 1.08},
    {2, "34: the very top of the forehead at the top edge", -0.45, -0.03, 0.02},
    {2, "34: crown cut off", -0.75, -1.0, -0.05},
    {2, "34: chin inside", 1.0, 0.9, 1.0},
    {2, "34: neck cut off", 1.2, 1.05, 2.0},
    {3, "35: a little above the forehead at the top edge", -0.55, -0.03, 0.05},
    {3, "35: hairline inside", -0.45, 0.02, 0.15},
    {3, "35: Adam's apple at the bottom edge", 1.45, 0.95, 1.05},
    {4, "36: forehead just inside the top edge", -0.45, 0.02, 0.08},
    {4, "36: chin just inside the bottom edge", 1.0, 0.92, 1.0},
    {4, "36: crown cut off", -0.75, -1.0, 0.0},
};

TEST(FramingRules, EachKindFramesWhatItsCaptionSays) {
  const auto placed = PlaceKinds(kFace, 4000, 4000, kFrames);
  for (const CaptionCheck& check : kCaptionChecks) {
    const double at =
        FrameFractionY(placed[check.index].placement, kFrames[check.index], check.below);
    EXPECT_GE(at, check.lowest) << check.what;
    EXPECT_LE(at, check.highest) << check.what;
  }
}

TEST(FramingRules, CentreLineAcrossTheFrame) {
  const auto placed = PlaceKinds(kFace, 4000, 4000, kFrames);
  for (int i = 0; i < kPlacedKinds; ++i) {
    const KindPlacement& p = placed[i].placement;
    const double at = (p.x + kFace.centerX * p.scale) / kFrames[i].width;
    if (kFramingRules[i].kindNumber == 35) {
      EXPECT_LT(at, 0.49) << "35: the head a little to the left";
      EXPECT_GT(at, 0.38) << "35: only a little";
    } else {
      EXPECT_NEAR(at, 0.5, 1.0 / kFrames[i].width) << "kind " << kFramingRules[i].kindNumber;
    }
  }
}

TEST(FramingRules, RulePutsBrowChinAndCentreWhereTheRowSays) {
  const FaceLines face{311.0, 377.0, 905.0};  // asymmetric numbers: a swapped axis shows
  for (int i = 0; i < kPlacedKinds; ++i) {
    const FramingRule& rule = kFramingRules[i];
    const KindPlacement p = RulePlacement(face, rule, kFrames[i]);
    EXPECT_NEAR(p.y + face.browY * p.scale, rule.browAt * kFrames[i].height, 0.6);
    EXPECT_NEAR(p.y + face.chinY * p.scale, rule.chinAt * kFrames[i].height, 0.6);
    EXPECT_NEAR(p.x + face.centerX * p.scale, rule.centerAt * kFrames[i].width, 0.6);
  }
}

TEST(FrameCover, ShiftsWithoutZoomingWhenThePictureIsLargeEnough) {
  const FrameSize frame{422, 600};
  // Wanted: the picture's left edge 30 px inside the frame, its bottom 50 px short.
  const KindPlacement wanted{30, -900, 1.0f};
  const CoveredPlacement covered = CoverFrame(wanted, 1000, 1450, frame, 100, 100);
  EXPECT_FALSE(covered.enlarged);
  EXPECT_EQ(covered.placement.scale, 1.0f);
  EXPECT_EQ(covered.placement.x, 0);
  EXPECT_EQ(covered.placement.y, 600 - 1450);
  // Already covering: left alone.
  const CoveredPlacement inside = CoverFrame({-20, -40, 1.0f}, 1000, 1450, frame, 100, 100);
  EXPECT_EQ(inside.placement.x, -20);
  EXPECT_EQ(inside.placement.y, -40);
}

TEST(FrameCover, TooSmallPictureIsZoomedJustEnoughAndSaysSo) {
  const FrameSize frame{422, 600};
  const CoveredPlacement covered = CoverFrame({50, 40, 0.5f}, 300, 301, frame, 150, 100);
  EXPECT_TRUE(covered.enlarged);
  const KindPlacement& p = covered.placement;
  EXPECT_GE(DrawnPixels(301, p.scale), 600);
  EXPECT_LT(DrawnPixels(301, std::nextafter(p.scale, 0.0f)), 600) << "no more than needed";
  EXPECT_LE(p.x, 0);
  EXPECT_LE(p.y, 0);
  EXPECT_GE(p.x + DrawnPixels(300, p.scale), 422);
  EXPECT_GE(p.y + DrawnPixels(301, p.scale), 600);
  // The anchor stays where it was wanted, as far as covering allows.
  EXPECT_NEAR(p.x + 150 * p.scale, 50 + 150 * 0.5, 1.0);
}

TEST(FrameCover, SoftAboveOneAndAHalf) {
  const FrameSize frame{288, 288};
  EXPECT_FALSE(CoverFrame({-10, -10, 1.5f}, 1000, 1000, frame, 0, 0).soft);
  EXPECT_TRUE(CoverFrame({-10, -10, 1.51f}, 1000, 1000, frame, 0, 0).soft);
}

TEST(ProposalNotes, SaySmallSoftRoughAndNoFace) {
  EXPECT_EQ(ProposalNotes(Proposal{}), std::vector<std::string>{std::string(kNoFaceText)});

  Proposal clean{true, kFace, PlaceKinds(kFace, 4000, 4000, kFrames)};
  EXPECT_TRUE(ProposalNotes(clean).empty());

  // A face filling a small picture: kind 33 cannot show down to the waist.
  const FaceLines large{50.0, 250.0, 150.0, true};
  Proposal tight{true, large, PlaceKinds(large, 300, 400, kFrames)};
  const std::vector<std::string> notes = ProposalNotes(tight);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0], kRoughText);
  EXPECT_TRUE(tight.kinds[1].shortEdges & kBottomEdge);
  EXPECT_NE(std::find(notes.begin(), notes.end(), EnlargedText(1, tight.kinds[1].shortEdges)),
            notes.end());

  // A small face in a large picture: kind 34 enlarges it far.
  const FaceLines small{1000.0, 1030.0, 1000.0};
  Proposal soft{true, small, PlaceKinds(small, 2000, 2000, kFrames)};
  const std::vector<std::string> softNotes = ProposalNotes(soft);
  EXPECT_NE(
      std::find(softNotes.begin(), softNotes.end(), SoftText(34, soft.kinds[2].placement.scale)),
      softNotes.end());
  EXPECT_EQ(std::find(softNotes.begin(), softNotes.end(), std::string(kRoughText)),
            softNotes.end());
  EXPECT_EQ(SoftText(34, 5.4375f), "34 号放大 5.44 倍，输出会发虚");
}

}  // namespace
// A large photo that merely ends at the chest: the note names that edge and
// the line it misses, never the picture's size.
TEST(ProposalNotes, NameTheEdgeThePictureEndsAt) {
  const FaceLines face{2600.0, 3400.0, 3000.0};
  const Proposal chest{true, face, PlaceKinds(face, 6000, 4000, kFrames)};
  const std::vector<std::string> notes = ProposalNotes(chest);
  EXPECT_FALSE(chest.kinds[0].enlarged) << "kind 32 only moves up";
  EXPECT_EQ(chest.kinds[1].shortEdges, unsigned{kBottomEdge});
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "33 号：图片下边没到腰部，放大后铺满画框，取景比说明的紧"),
            notes.end());
  for (const std::string& note : notes) EXPECT_EQ(note.find("太小"), std::string::npos) << note;

  // Edges in the table's order of the caption: top, bottom, left, right.
  EXPECT_EQ(EnlargedText(2, kTopEdge | kLeftEdge),
            "34 号：图片上边没到额头最上方、左边不够宽，放大后铺满画框，取景比说明的紧");
}

TEST(ProposalNotes, SayHowManyFacesThereAre) {
  Proposal third;
  third.faceNumber = 3;
  third.faceCount = 2;
  EXPECT_EQ(ProposalNotes(third), std::vector<std::string>{"只找到 2 张人脸，没有第 3 张"});
}

}  // namespace visage::placing
