/*
 * Checks how a set of proposed placements, one for each kind, enters the editing state and leaves
 * it again. TakeProposals accepts a set only when its serial is that of the source now open; from
 * then on each OnNextStep loads the next kind's proposal instead of carrying the placement over.
 * Opening another source ends this.
 */
#include "editing/current_source.h"
#include "editing/taken_proposals.h"
#include "editing_fixture.h"

namespace visage::testing {
namespace {

using ProposalsTest = EditingTest;

// One proposal per kind, each different, so a kind given another's shows.
Placements FivePlacements() {
  return {{{-50, 0, 1.0f}, {-10, -45, 2.0f}, {0, 0, 3.0f}, {-60, -50, 1.25f}, {-7, -3, 4.0f}}};
}

TEST_F(ProposalsTest, TakingShowsTheCurrentKindsProposal) {
  Select(QuadrantSource());  // red | blue over green, 100 x 80
  EXPECT_EQ(FramePixel(10, 10), kRed);
  const int shown = port.framesShown;
  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  EXPECT_EQ(port.framesShown, shown + 1);
  // Committed and live offsets must both change, or the frame and the stored placement would
  // differ.
  EXPECT_EQ(g_offsetX, -50);
  EXPECT_EQ(g_liveX, -50);
  EXPECT_EQ(g_scale, 1.0f);
  EXPECT_EQ(FramePixel(10, 10), kBlue) << "source column 60 is in the blue half";
  // The picture is 100 wide and starts at -50, so it ends at frame column 50.
  EXPECT_EQ(FramePixel(55, 10), kWhite) << "right of the picture";
}

TEST_F(ProposalsTest, NextStepMovesToTheNextKindsProposal) {
  Select(QuadrantSource());
  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  g_offsetX = g_liveX = -40;  // the user moved kind 32 afterwards
  OnNextStep(port);
  EXPECT_EQ(g_kinds[0].savedX, -40) << "kind 32 keeps what the user made of it";
  EXPECT_EQ(g_kinds[0].savedScale, 1.0f);
  for (int step = 1; step < 5; ++step) {
    SCOPED_TRACE(step);
    const Placement wanted = FivePlacements()[step];
    EXPECT_EQ(g_offsetX, wanted.x);
    EXPECT_EQ(g_offsetY, wanted.y);
    EXPECT_EQ(g_liveY, wanted.y);
    EXPECT_EQ(g_scale, wanted.scale);
    if (step < 4) OnNextStep(port);
  }
  EXPECT_EQ(g_kinds[3].savedX, -60);
  // Kind 36 at (-7, -3) x 4: frame row 100 shows source row 25 (red/blue), column 37 red.
  EXPECT_EQ(FramePixel(150, 100), kRed);
  // Source column (250 + 7) / 4 = 64, past the border at 50.
  EXPECT_EQ(FramePixel(250, 100), kBlue);
}

TEST_F(ProposalsTest, UntakenOrStaleProposalsChangeNothing) {
  Select(QuadrantSource());
  const std::uint64_t oldSerial = CurrentSourceSerial();
  g_offsetX = g_liveX = -5;
  OnNextStep(port);
  EXPECT_EQ(g_offsetX, -5) << "without taking, the placement carries over";

  // Queued before Select, which asks this question while a portrait is unfinished.
  port.okCancelAnswers.push_back(true);  // abandon the portrait in the making
  Select(QuadrantSource(120, 90));
  ASSERT_NE(CurrentSourceSerial(), oldSerial);
  // Counted after Select, which shows frames of its own.
  const int shown = port.framesShown;
  EXPECT_FALSE(TakeProposals(port, FivePlacements(), oldSerial)) << "made for the first source";
  EXPECT_EQ(port.framesShown, shown);
  EXPECT_FALSE(g_proposalsTaken);
}

TEST_F(ProposalsTest, ANewSourceDropsTakenProposals) {
  Select(QuadrantSource());
  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  port.okCancelAnswers.push_back(true);  // abandon the portrait in the making
  Select(QuadrantSource(120, 90));
  // Makes sure the second source really opened; otherwise the checks below would be about the
  // first.
  ASSERT_EQ(g_editing, 1);
  EXPECT_FALSE(g_proposalsTaken);
  g_offsetX = g_liveX = -5;
  OnNextStep(port);
  // Had the old set survived, kind 33 would load its -10 here.
  EXPECT_EQ(g_offsetX, -5);
}

TEST_F(ProposalsTest, NothingToTakeWithoutAPortrait) {
  EXPECT_FALSE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  EXPECT_EQ(port.framesShown, 0);
}

}  // namespace
}  // namespace visage::testing
