#include <gtest/gtest.h>

#include "dialog/companion_handlers.h"
#include "dialog/placement_history.h"
#include "dialog/placement_undo.h"
#include "dialog/taken_proposals.h"
#include "editing_fixture.h"

namespace visage::testing {
namespace {

PlacementState StateAt(int x) {
  PlacementState state;
  state.live = {x, 0, 1.0f};
  return state;
}

// The history alone: order, the limit, redo dropped by a new change, clearing.
TEST(PlacementHistoryTest, UndoesInOrderAndRedoesWhatWasUndone) {
  PlacementHistory history;
  history.Record(StateAt(1));
  history.Record(StateAt(2));
  const PlacementState* back = history.Undo(StateAt(3));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->live.x, 2);
  back = history.Undo(StateAt(2));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->live.x, 1);
  EXPECT_EQ(history.Undo(StateAt(1)), nullptr) << "nothing before the first change";
  const PlacementState* forward = history.Redo(StateAt(1));
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(forward->live.x, 2);
  forward = history.Redo(StateAt(2));
  ASSERT_NE(forward, nullptr);
  EXPECT_EQ(forward->live.x, 3);
  EXPECT_EQ(history.Redo(StateAt(3)), nullptr);
}

TEST(PlacementHistoryTest, ANewChangeDropsRedoAndTheLimitDropsTheOldest) {
  PlacementHistory history(3);
  for (int x = 1; x <= 5; ++x) history.Record(StateAt(x));
  EXPECT_EQ(history.UndoCount(), 3u);
  ASSERT_EQ(history.Undo(StateAt(6))->live.x, 5);
  EXPECT_TRUE(history.CanRedo());
  history.Record(StateAt(7));
  EXPECT_FALSE(history.CanRedo()) << "a new change ends what could be redone";
  EXPECT_EQ(history.Undo(StateAt(8))->live.x, 7);
  EXPECT_EQ(history.Undo(StateAt(7))->live.x, 4);
  EXPECT_EQ(history.Undo(StateAt(4))->live.x, 3);
  EXPECT_EQ(history.Undo(StateAt(3)), nullptr) << "1 and 2 fell out of the limit";
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
}

using UndoTest = EditingTest;

Placements FivePlacements() {
  return {{{-50, 0, 1.0f}, {-10, -45, 2.0f}, {0, 0, 3.0f}, {-60, -50, 1.25f}, {-7, -3, 4.0f}}};
}

// A nudge, a drag and a wheel step, each undone to the exact placement and
// redone; the frame shows what was put back.
TEST_F(UndoTest, EachChangeIsUndoneToTheExactPlacement) {
  Select(QuadrantSource());  // red | blue over green, 100 x 80
  OnMoveBy(port, 3, -2);
  OnLButtonDown(port, MK_LBUTTON, Inside(10, 10));
  OnMouseMove(port, MK_LBUTTON, Inside(30, 15));
  OnLButtonUp(port, 0, Inside(30, 15));
  EXPECT_EQ(LivePlacement().x, 23);
  EXPECT_EQ(LivePlacement().y, 3);
  const Rect screen = port.CropViewScreenRect();
  OnMouseWheel(port, 0, kWheelNotch, {screen.left + 5, screen.top + 5});
  const float zoomed = g_scale;
  EXPECT_NE(zoomed, 1.0f);

  ASSERT_TRUE(OnUndoPlacement(port));
  EXPECT_EQ(g_scale, 1.0f);
  ASSERT_TRUE(OnUndoPlacement(port));
  EXPECT_EQ(LivePlacement().x, 3);
  EXPECT_EQ(LivePlacement().y, -2);
  EXPECT_EQ(FramePixel(2, 0), kWhite) << "the picture starts 3 pixels in";
  EXPECT_EQ(FramePixel(3, 0), kRed);
  ASSERT_TRUE(OnUndoPlacement(port));
  EXPECT_EQ(g_offsetX, 0);
  EXPECT_EQ(g_offsetY, 0);
  EXPECT_FALSE(OnUndoPlacement(port));
  ASSERT_TRUE(OnRedoPlacement(port));
  ASSERT_TRUE(OnRedoPlacement(port));
  ASSERT_TRUE(OnRedoPlacement(port));
  EXPECT_EQ(g_scale, zoomed);
  EXPECT_EQ(g_offsetX, 23);
  EXPECT_FALSE(OnRedoPlacement(port));
}

// A click without a move, or a nudge of nothing, leaves no step to undo.
TEST_F(UndoTest, AClickThatMovesNothingIsNoChange) {
  Select(QuadrantSource());
  OnLButtonDown(port, MK_LBUTTON, Inside(10, 10));
  OnLButtonUp(port, 0, Inside(10, 10));
  EXPECT_FALSE(CanUndoPlacement());
  EXPECT_EQ(TouchedKinds(), 0u);
}

// Taking proposals and going to a kind are undone like a drag: the kinds and
// the step come back, and with them the buttons.
TEST_F(UndoTest, TakenProposalsAndGoingToAKindAreUndone) {
  Select(QuadrantSource());
  OnMoveBy(port, 5, 0);
  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  OnGoToKind(port, 1);
  ASSERT_TRUE(OnUndoPlacement(port));
  EXPECT_EQ(g_step, 4);
  ASSERT_TRUE(OnUndoPlacement(port));
  EXPECT_EQ(g_step, 0);
  EXPECT_EQ(g_furthestStep, 0);
  EXPECT_EQ(g_offsetX, 5);
  EXPECT_FALSE(ProposalsTaken());
  EXPECT_EQ(Buttons(), "0100") << "下一步 alone, as before the proposals";
  EXPECT_EQ(port.texts[IDC_KIND_CAPTION], g_kindCaptions[0]);
}

// The history is the portrait's: a new picture or a save empties it, and a
// failed undo changes no file.
TEST_F(UndoTest, ANewPortraitOrASaveEmptiesTheHistory) {
  const std::string source = QuadrantSource();
  Select(source);
  OnMoveBy(port, 1, 0);
  EXPECT_TRUE(CanUndoPlacement());
  port.okCancelAnswers.push_back(true);  // give up the portrait for the next
  Select(source);
  EXPECT_FALSE(CanUndoPlacement());
  EXPECT_FALSE(OnUndoPlacement(port));
  EXPECT_EQ(TouchedKinds(), 0u);

  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial()));
  EXPECT_TRUE(CanUndoPlacement());
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(m_dir);
  OnSave(port);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(std::filesystem::exists(m_dir / "BMPOUT" / "00036_00001.bmp"));
  EXPECT_FALSE(CanUndoPlacement());
  EXPECT_FALSE(CanRedoPlacement());
}

// Kinds placed by hand keep their placement when proposals come in; the
// frame stays on the kind on show.
TEST_F(UndoTest, ProposalsKeepTheKindsPlacedByHand) {
  Select(QuadrantSource());
  OnMoveBy(port, 4, 6);
  EXPECT_EQ(TouchedKinds(), 1u);
  ASSERT_TRUE(TakeProposals(port, FivePlacements(), CurrentSourceSerial(), TouchedKinds()));
  EXPECT_EQ(g_step, 0);
  EXPECT_EQ(g_kinds[0].savedX, 4);
  EXPECT_EQ(g_kinds[0].savedY, 6);
  EXPECT_EQ(g_offsetX, 4);
  EXPECT_EQ(g_kinds[1].savedX, -10);
  EXPECT_EQ(g_kinds[4].savedScale, 4.0f);
  EXPECT_EQ(Buttons(), "0110") << "保存 usable: every kind is placed";
  EXPECT_EQ(port.focus, IDC_SAVE);
}

}  // namespace
}  // namespace visage::testing
