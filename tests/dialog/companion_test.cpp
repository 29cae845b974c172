/*
 * Drives the handlers for stepping between kinds, moving by keys and zooming about a point, with a
 * fake port in place of the window. The handlers share global state: g_step is the index of the
 * current kind (0 for kind 32, 4 for kind 36), g_offsetX and g_offsetY hold the committed
 * placement, g_liveX and g_liveY the one being dragged, and g_kinds what was stored for each kind.
 * Tests set a placement directly, call a handler, then read the globals and what the port
 * recorded. Leaving a kind stores its placement and entering a placed one brings it back.
 */
#include "dialog/companion_handlers.h"
#include "dialog/zoom_pivot.h"
#include "editing_fixture.h"
#include "portrait/crop_geometry.h"

namespace visage::testing {
namespace {

class CompanionTest : public EditingTest {
 protected:
  // The picture is selected last, because the base class resets the editing state and starts the
  // dialog.
  void SetUp() override {
    EditingTest::SetUp();
    Select(QuadrantSource());
  }
  // Sets live and committed offsets alike, as they stand after a finished drag. Nothing is
  // redrawn.
  void PlaceAt(int x, int y, float scale) {
    g_offsetX = g_liveX = x;
    g_offsetY = g_liveY = y;
    g_scale = scale;
  }
};

TEST_F(CompanionTest, BackAndForwardKeepTheStoredPlacements) {
  PlaceAt(-30, 15, 1.03f);
  OnNextStep(port);  // kind 33 starts where 32 ended
  PlaceAt(4, 5, 0.5f);
  OnNextStep(port);
  PlaceAt(7, -8, 2.0f);  // kind 34, not yet stored

  EXPECT_FALSE(CanGoToKind(3)) << "kind 35 was never reached";
  OnGoToKind(port, 0);
  EXPECT_EQ(g_step, 0);
  // The live offsets must come back along with the committed ones, since the preview reads the
  // live pair for the current kind.
  EXPECT_EQ((std::array{g_offsetX, g_offsetY, g_liveX, g_liveY}), (std::array{-30, 15, -30, 15}));
  EXPECT_EQ(g_scale, 1.03f);
  EXPECT_EQ(port.cropView.width(), 480);
  EXPECT_EQ(port.texts[IDC_KIND_CAPTION], g_kindCaptions[0]);
  EXPECT_EQ(Buttons(), "0100");
  EXPECT_EQ(g_kinds[2].savedX, 7) << "leaving kind 34 stored it";

  // One pixel off the stored -30, so the check further down can tell that going forward stores
  // kind 32 anew.
  PlaceAt(-31, 15, 1.03f);
  OnNextStep(port);  // forward by "下一步" brings kind 33's own placement back
  EXPECT_EQ((std::array{g_offsetX, g_offsetY}), (std::array{4, 5}));
  EXPECT_EQ(g_scale, 0.5f);
  EXPECT_EQ(g_kinds[0].savedX, -31);
  OnGoToKind(port, 2);
  EXPECT_EQ((std::array{g_offsetX, g_offsetY}), (std::array{7, -8}));
  EXPECT_EQ(g_scale, 2.0f);
  EXPECT_EQ(port.cropView.width(), 408);
  EXPECT_EQ(port.cropView.height(), 240);
  EXPECT_EQ(port.shownFrame.width(), 408);
}

// "下一步" everywhere but at kind 36; "保存" at 36, and on any kind once all
// five are placed.
TEST_F(CompanionTest, ButtonsFollowTheStepGoneTo) {
  OnNextStep(port);
  OnNextStep(port);
  OnGoToKind(port, 0);
  EXPECT_EQ(Buttons(), "0100") << "34 to 36 not placed yet";
  EXPECT_EQ(port.focus, IDC_CROP_VIEW);
  // Two more steps from kind 34 reach kind 36 with everything before it stored.
  OnGoToKind(port, 2);
  OnNextStep(port);
  OnNextStep(port);
  EXPECT_EQ(Buttons(), "0010");
  OnGoToKind(port, 1);
  EXPECT_EQ(Buttons(), "0110");
  EXPECT_EQ(port.focus, IDC_SAVE) << "all placed: Enter saves after a mend";
  OnGoToKind(port, 4);
  EXPECT_EQ(Buttons(), "0010");
  EXPECT_EQ(port.cropView.width(), 288);
}

TEST_F(CompanionTest, NoGoingWhileDraggingOrWithoutAPortrait) {
  OnNextStep(port);
  // A nonzero anchor stands for an open drag. It is cleared again below so that g_editing alone
  // causes the second refusal.
  g_anchorX = 100;
  g_anchorY = 150;
  OnGoToKind(port, 0);
  EXPECT_EQ(g_step, 1);
  g_anchorX = g_anchorY = 0;
  g_editing = 0;
  OnGoToKind(port, 0);
  EXPECT_EQ(g_step, 1);
}

TEST_F(CompanionTest, PreviewTakesLiveStoredAndCurrentPlacements) {
  PlaceAt(10, 20, 1.5f);
  OnNextStep(port);
  // Only the live value changes; the committed x is still the 10 carried over from kind 32.
  g_liveX = 33;  // a drag in progress on kind 33
  const auto p = PreviewPlacements();
  EXPECT_EQ((std::array{p[0].x, p[0].y}), (std::array{10, 20}));
  EXPECT_EQ(p[1].x, 33) << "the kind being placed shows its live placement";
  EXPECT_EQ(p[4].x, 33) << "kinds not yet placed show what the current one would give";
  EXPECT_EQ(p[4].scale, 1.5f);
}

TEST_F(CompanionTest, ArrowsMoveAndCommit) {
  PlaceAt(10, 20, 1.0f);
  OnMoveBy(port, -1, 0);
  OnMoveBy(port, 0, 10);
  EXPECT_EQ((std::array{g_offsetX, g_offsetY, g_liveX, g_liveY}), (std::array{9, 30, 9, 30}));
  // The frame shows the picture from 9,30: white above it, the red quadrant at its corner.
  EXPECT_EQ(FramePixel(20, 29), kWhite);
  EXPECT_EQ(FramePixel(9, 30), kRed);
  EXPECT_EQ(FramePixel(8, 30), kWhite);
}

TEST_F(CompanionTest, KeyboardZoomKeepsTheFrameCentre) {
  PlaceAt(0, 0, 1.0f);
  OnZoomAboutCentre(port, true);  // sensitivity 3: 1.03 about 240,240
  EXPECT_EQ(g_scale, 1.03f);
  EXPECT_EQ(g_offsetX, -7);  // 240 - 240 * 1.03 = -7.2
  EXPECT_EQ(g_offsetY, -7);
  OnZoomAboutCentre(port, false);
  // Back from 1.03 to 1.0: 240 - 247 / 1.03 is about 0.2, which ends as 0.
  EXPECT_EQ(g_offsetX, 0);
}

TEST_F(CompanionTest, PointerZoomStepsPerNotchAboutThePointer) {
  PlaceAt(0, 0, 1.0f);
  OnZoomAbout(port, 60, {100, 100});  // half a notch: no step yet
  EXPECT_EQ(g_scale, 1.0f);
  // The first 60 was kept, and together they make the 120 of one notch.
  OnZoomAbout(port, 60, {100, 100});
  EXPECT_EQ(g_scale, 1.03f);
  EXPECT_EQ((std::array{g_offsetX, g_offsetY}), (std::array{-3, -3}));  // 100 - 103
  OnZoomAbout(port, -120, {0, 0});
  EXPECT_EQ(g_scale, 1.0f);
}

// The pointer's zoom steps by the sensitivity set, as the wheel's own does.
TEST_F(CompanionTest, PointerZoomFollowsTheSensitivity) {
  for (const int sensitivity : {1, 6}) {
    SCOPED_TRACE(sensitivity);
    PlaceAt(0, 0, 1.0f);
    g_sensitivity = sensitivity;
    OnZoomAbout(port, 120, {0, 0});
    EXPECT_EQ(g_scale, ZoomIn(1.0f, sensitivity));
    // Two notches down from one up: 1.01 goes to 1.0 and 0.99, 1.06 to 1.0 and 0.94. The expected
    // value repeats the same calls so that float rounding agrees exactly.
    OnZoomAbout(port, -240, {0, 0});
    EXPECT_EQ(g_scale, ZoomOut(ZoomOut(ZoomIn(1.0f, sensitivity), sensitivity), sensitivity));
  }
}

TEST(ZoomPivot, ThePointUnderThePivotStays) {
  const struct {
    Point offset, pivot;
    float from, to;
    Point expected;
  } cases[] = {
      {{0, 0}, {0, 0}, 1.0f, 2.0f, {0, 0}},          // the corner: the Part's own zoom
      {{0, 0}, {100, 50}, 1.0f, 2.0f, {-100, -50}},  // source 100,50 stays under the pivot
      {{-20, 10}, {100, 50}, 2.0f, 1.0f, {40, 30}},
      {{5, 5}, {5, 5}, 1.0f, 0.5f, {5, 5}},
  };
  for (const auto& c : cases) {
    // The distance from offset to pivot grows by to / from. In the third case 100 - (100 + 20) *
    // 0.5 = 40 and 50 - (50 - 10) * 0.5 = 30.
    const Point p = OffsetKeepingPivot(c.offset, c.pivot, c.from, c.to);
    EXPECT_EQ((std::array{p.x, p.y}), (std::array{c.expected.x, c.expected.y}));
  }
}

}  // namespace
}  // namespace visage::testing
