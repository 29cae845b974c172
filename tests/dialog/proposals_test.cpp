#include "dialog/companion_handlers.h"
#include "dialog/current_source.h"
#include "dialog/taken_proposals.h"
#include "editing_fixture.h"

namespace visage::testing {
namespace {

using ProposalsTest = EditingTest;

// One proposal per kind, each different, so a kind given another's shows.
Placements FivePlacements() {
  return {{{-50, 0, 1.0f}, {-10, -45, 2.0f}, {0, 0, 3.0f}, {-60, -50, 1.25f}, {-7, -3, 4.0f}}};
}

// One action places all five: every kind stored, the last step on show with
// kind 36's proposal, "保存" usable and "下一步" not.
TEST_F(ProposalsTest, TakingPlacesAllFiveAndGoesToTheLastStep) {
  Select(QuadrantSource());  // red | blue over green, 100 x 80
  const int shown = port.framesShown;
  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  EXPECT_EQ(port.framesShown, shown + 1);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_kinds[i].savedX, FivePlacements()[i].x);
    EXPECT_EQ(g_kinds[i].savedY, FivePlacements()[i].y);
    EXPECT_EQ(g_kinds[i].savedScale, FivePlacements()[i].scale);
  }
  EXPECT_EQ(g_step, 4);
  EXPECT_EQ(Buttons(), "0010");
  EXPECT_EQ(port.cropView.width(), 288);
  EXPECT_EQ(port.texts[IDC_KIND_CAPTION], g_kindCaptions[4]);
  EXPECT_EQ(port.focus, IDC_SAVE) << "Enter saves what was proposed";
  EXPECT_EQ(g_offsetX, -7);
  EXPECT_EQ(g_liveY, -3);
  EXPECT_EQ(g_scale, 4.0f);
  // Kind 36 at (-7, -3) x 4: frame row 100 shows source row 25 (red/blue), column 37 red.
  EXPECT_EQ(FramePixel(150, 100), kRed);
  EXPECT_EQ(FramePixel(250, 100), kBlue);
}

// Back to any kind, 保存 stays usable; the kind on show is saved as it is.
TEST_F(ProposalsTest, SaveFromAnEarlierKindKeepsItsChange) {
  Select(QuadrantSource());
  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  OnGoToKind(port, 1);
  EXPECT_EQ(g_offsetX, -10);
  EXPECT_EQ(Buttons(), "0110") << "both ways on: 下一步 and 保存";
  OnMoveBy(port, 1, 0);
  OnNextStep(port);
  EXPECT_EQ(g_offsetX, 0) << "kind 34 has its own proposal back";
  EXPECT_EQ(Buttons(), "0110");
  OnGoToKind(port, 1);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(m_dir);  // BMPOUT goes here
  OnSave(port);
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::exists(m_dir / "BMPOUT" / "00033_00001.bmp"));
  EXPECT_EQ(g_editing, 0);
  EXPECT_EQ(g_kinds[1].savedX, -9);
  EXPECT_EQ(g_kinds[4].savedX, -7) << "kind 36 as proposed, though not on show";
}

TEST_F(ProposalsTest, UntakenOrStaleProposalsChangeNothing) {
  Select(QuadrantSource());
  const std::uint64_t oldSerial = CurrentSourceSerial();
  g_offsetX = g_liveX = -5;
  OnNextStep(port);
  EXPECT_EQ(g_offsetX, -5) << "without taking, the placement carries over";

  port.okCancelAnswers.push_back(true);  // abandon the portrait in the making
  Select(QuadrantSource(120, 90));
  ASSERT_NE(CurrentSourceSerial(), oldSerial);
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
  ASSERT_EQ(g_editing, 1);
  EXPECT_FALSE(g_proposalsTaken);
  g_offsetX = g_liveX = -5;
  OnNextStep(port);
  EXPECT_EQ(g_offsetX, -5) << "the new source starts over at kind 32";
  EXPECT_EQ(g_step, 1);
}

TEST_F(ProposalsTest, NothingToTakeWithoutAPortrait) {
  EXPECT_FALSE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  EXPECT_EQ(port.framesShown, 0);
}

}  // namespace
}  // namespace visage::testing
