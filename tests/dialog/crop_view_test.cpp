/*
 * Feeds mouse and wheel events to the crop view's handlers and checks the globals they change, the
 * cursor and the pixels of the last frame shown. A press inside the frame records an anchor, moves
 * set the live offset from it, and the release commits that offset and clears the anchor. The
 * wheel changes g_scale by a step that g_sensitivity sets. Mouse handlers take client points but
 * the wheel takes screen points, so tests convert those with ToScreen.
 */
#include <limits>

#include "editing_fixture.h"
#include "portrait/crop_geometry.h"

namespace visage::testing {
namespace {

using CropViewTest = EditingTest;

// The pointer goes 30 right and 10 up, so the live offset becomes 10 + 30 = 40 and 20 - 10 = 10.
TEST_F(CropViewTest, DragMovesByThePointersDisplacementAndCommitsOnRelease) {
  Select(QuadrantSource());
  g_offsetX = g_liveX = 10;
  g_offsetY = g_liveY = 20;
  OnLButtonDown(port, MK_LBUTTON, {100, 150});
  // The one frame counted here was drawn when the source was selected.
  EXPECT_EQ(port.framesShown, 1) << "a press draws nothing";
  OnMouseMove(port, MK_LBUTTON, {130, 140});
  EXPECT_EQ(g_liveX, 40);
  EXPECT_EQ(g_liveY, 10);
  EXPECT_EQ(g_offsetX, 10) << "committed only on release";
  // The picture's red top-left quadrant now starts at 40,10 of the frame.
  EXPECT_EQ(FramePixel(39, 30), kWhite);
  EXPECT_EQ(FramePixel(41, 30), kRed);
  EXPECT_EQ(FramePixel(60, 9), kWhite);
  EXPECT_EQ(FramePixel(60, 11), kRed);
  OnLButtonUp(port, 0, {130, 140});
  EXPECT_EQ(g_offsetX, 40);
  EXPECT_EQ(g_offsetY, 10);
  // An anchor of 0,0 means that no drag is open, so the release has to clear it.
  EXPECT_EQ(g_anchorX, 0);
  EXPECT_EQ(g_anchorY, 0);
}

TEST_F(CropViewTest, PressesCountOnlyStrictlyInsideTheFrame) {
  Select(QuadrantSource());
  // The frame starts at 40,80, so a point inside it can never be 0,0 and be mistaken for "no
  // drag".
  const Rect f = port.cropView;  // 40,80 - 520,560
  const struct {
    Point point;
    bool opens;
  } cases[] = {
      {{f.left, 200}, false},
      {{200, f.top}, false},
      {{f.right, 200}, false},
      {{200, f.bottom}, false},
      {{f.left + 1, f.top + 1}, true},
      {{f.right - 1, f.bottom - 1}, true},
      {{10, 10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
    // Cleared for each case, or an anchor left by an earlier press would pass for a new one.
    g_anchorX = g_anchorY = 0;
    OnLButtonDown(port, MK_LBUTTON, c.point);
    EXPECT_EQ(g_anchorX != 0 || g_anchorY != 0, c.opens);
  }
}

TEST_F(CropViewTest, MovesWithoutAnOpenDragOrButtonDrawNothing) {
  Select(QuadrantSource());
  const int shown = port.framesShown;
  OnMouseMove(port, MK_LBUTTON, Inside(50, 50));  // button went down elsewhere
  OnLButtonDown(port, MK_LBUTTON, Inside(50, 50));
  // The press before this opened a drag, so here it is the missing button flag alone that stops
  // the move.
  OnMouseMove(port, 0, Inside(60, 60));  // button not held
  EXPECT_EQ(port.framesShown, shown);
  EXPECT_EQ(g_liveX, 0);
  EXPECT_EQ(g_liveY, 0);
}

TEST_F(CropViewTest, DragPausesOutsideTheFrameAndResumesFromTheSameAnchor) {
  Select(QuadrantSource());
  OnLButtonDown(port, MK_LBUTTON, Inside(100, 100));
  OnMouseMove(port, MK_LBUTTON, Inside(110, 100));
  OnMouseMove(port, MK_LBUTTON, {5, 5});
  EXPECT_EQ(port.cursor, CursorShape::kArrow);
  EXPECT_EQ(g_liveX, 10);
  // Measured from the press at 100,100 and not from the last point inside: 130 - 100 = 30 and 90 -
  // 100 = -10.
  OnMouseMove(port, MK_LBUTTON, Inside(130, 90));
  EXPECT_EQ(port.cursor, CursorShape::kHand);
  EXPECT_EQ(g_liveX, 30);
  EXPECT_EQ(g_liveY, -10);
}

TEST_F(CropViewTest, CursorFollowsTheFrameEvenWithoutAPicture) {
  OnMouseMove(port, 0, Inside(5, 5));
  EXPECT_EQ(port.cursor, CursorShape::kHand);
  // Column 0 of the frame is its edge, which counts as outside for the cursor as it does for
  // presses.
  OnMouseMove(port, 0, Inside(0, 5));
  EXPECT_EQ(port.cursor, CursorShape::kArrow);
  OnLButtonDown(port, MK_LBUTTON, Inside(5, 5));
  EXPECT_EQ(g_anchorX, 0) << "no drag without a picture";
}

TEST_F(CropViewTest, WheelStepsOncePerNotch) {
  Select(QuadrantSource());
  const Point inside = port.ToScreen(Inside(100, 100));
  OnMouseWheel(port, 0, 120, inside);
  EXPECT_EQ(g_scale, 1.03f);
  OnMouseWheel(port, 0, 240, inside);  // two notches at once
  EXPECT_EQ(g_scale, ZoomIn(ZoomIn(1.03f, 3), 3));
  g_scale = 1.0f;
  // Nine parts add up to 108, short of the 120 that make a notch, so the scale must not move yet.
  for (int i = 0; i < 9; ++i) OnMouseWheel(port, 0, 12, inside);  // a fine wheel's parts
  EXPECT_EQ(g_scale, 1.0f);
  OnMouseWheel(port, 0, 12, inside);
  EXPECT_EQ(g_scale, 1.03f) << "ten parts of 12 are one notch";
  OnMouseWheel(port, 0, 100, inside);
  // After the turn only -20 is kept, and the -100 below completes a notch downwards. Had the 100
  // stayed, the sum would be 100 - 20 - 100 = -20 and no step would follow.
  OnMouseWheel(port, 0, -20, inside);  // turning back drops the 100 kept
  EXPECT_EQ(g_scale, 1.03f);
  OnMouseWheel(port, 0, -100, inside);
  EXPECT_EQ(g_scale, ZoomOut(1.03f, 3));
  g_scale = 0.97f;
  const int shown = port.framesShown;
  OnMouseWheel(port, 0, 0, inside);
  EXPECT_EQ(g_scale, 0.97f);
  EXPECT_EQ(port.framesShown, shown + 1) << "delta 0 still redraws";
  // Five pixels left of the frame: the event is ignored altogether, without even the redraw that
  // delta 0 gets.
  OnMouseWheel(port, 0, 120, port.ToScreen(Inside(-5, 100)));
  OnMouseWheel(port, 0, 120, Inside(100, 100));  // client point taken as a screen point: outside
  EXPECT_EQ(g_scale, 0.97f);
  EXPECT_EQ(port.framesShown, shown + 1);
}

// Each sensitivity is its own step size: 1.0 -> 1.0 + sensitivity / 100.
TEST_F(CropViewTest, SensitivityButtonsChangeTheWheelStep) {
  Select(QuadrantSource());
  const Point inside = port.ToScreen(Inside(100, 100));
  const float wanted[] = {1.01f, 1.02f, 1.03f, 1.04f, 1.05f, 1.06f, 1.07f};
  // Six presses from the starting 3 are more than enough to reach the lowest sensitivity, 1, where
  // the loop begins.
  for (int i = 0; i < 6; ++i) OnSensitivityDown(port);
  for (int sensitivity = 1; sensitivity <= 7; ++sensitivity) {
    SCOPED_TRACE(sensitivity);
    g_scale = 1.0f;
    OnMouseWheel(port, 0, 120, inside);
    EXPECT_FLOAT_EQ(g_scale, wanted[sensitivity - 1]);
    OnSensitivityUp(port);
  }
}

TEST_F(CropViewTest, ThirtyStepsDownStopJustAboveOneTenth) {
  Select(QuadrantSource());
  const Point inside = port.ToScreen(Inside(100, 100));
  // Thirty steps of 0.03 would take 1.0 to exactly 0.1, which is not allowed. Float rounding
  // leaves the sum a trifle above, so the thirtieth step is still taken.
  for (int i = 0; i < 30; ++i) OnMouseWheel(port, 0, -120, inside);
  EXPECT_GT(g_scale, 0.1f);
  EXPECT_NEAR(g_scale, 0.1000004, 1e-6);
  const float before = g_scale;
  const int shown = port.framesShown;
  // The next step would give about 0.07, so the scale stays as it is, yet the frame is drawn
  // again.
  OnMouseWheel(port, 0, -120, inside);
  EXPECT_EQ(g_scale, before);
  EXPECT_EQ(port.framesShown, shown + 1);
}

TEST_F(CropViewTest, WheelWithoutAPictureDoesNothing) {
  OnMouseWheel(port, 0, 120, port.ToScreen(Inside(100, 100)));
  EXPECT_EQ(g_scale, 1.0f);
  EXPECT_EQ(port.framesShown, 0);
}

TEST_F(CropViewTest, ZoomDrawsTruncatedSizesAboutTheTopLeftCorner) {
  Select(SolidSource(799, 100, kBlue));
  // Moved left so that the right edge of the zoomed picture falls inside the 480 columns of the
  // frame: -400 + 822 = 422 is the first white column.
  g_liveX = g_offsetX = -400;
  OnMouseWheel(port, 0, 120, port.ToScreen(Inside(100, 50)));
  // 799 * 1.03f = 822.97 -> 822 pixels: from -400 the picture ends at column 421.
  EXPECT_EQ(DrawnSize(799, g_scale), 822);
  EXPECT_EQ(FramePixel(420, 50), kBlue);
  EXPECT_EQ(FramePixel(422, 50), kWhite);
  EXPECT_EQ(FramePixel(200, 103), kWhite);  // 100 * 1.03 = 103 rows: 0..102
  EXPECT_EQ(FramePixel(200, 102), kBlue);
}

TEST_F(CropViewTest, SensitivityStaysWithinOneToSeven) {
  // From 3 the fourth press reaches 7 and the last two change nothing. The nine presses down
  // likewise pass the six needed to reach 1.
  for (int i = 0; i < 6; ++i) OnSensitivityUp(port);
  EXPECT_EQ(g_sensitivity, 7);
  EXPECT_EQ(port.texts[IDC_SENSITIVITY], "7");
  for (int i = 0; i < 9; ++i) OnSensitivityDown(port);
  EXPECT_EQ(g_sensitivity, 1);
  EXPECT_EQ(port.texts[IDC_SENSITIVITY], "1");
  // Setting the sensitivity updates its text but draws no frame.
  EXPECT_EQ(port.framesShown, 0);
}

TEST_F(CropViewTest, DraggedWhollyOutTheFrameIsWhite) {
  Select(QuadrantSource());
  // Both ends of the drag lie strictly inside the frame, so the move counts. It shifts the picture
  // by 1 - 400 = -399, and being 100 by 80 it ends well before column and row 0.
  OnLButtonDown(port, MK_LBUTTON, Inside(400, 400));
  OnMouseMove(port, MK_LBUTTON, Inside(1, 1));
  OnLButtonUp(port, 0, Inside(1, 1));
  EXPECT_EQ(g_offsetX, -399);
  for (int y : {0, 200, 479})
    for (int x : {0, 200, 479}) EXPECT_EQ(FramePixel(x, y), kWhite);
}

TEST(CropGeometry, ZoomAndSizeArithmetic) {
  EXPECT_EQ(ZoomIn(1.0f, 3), 1.03f);
  EXPECT_EQ(ZoomOut(1.0f, 3), 0.97f);
  EXPECT_EQ(DrawnSize(799, 1.03f), 822);
  EXPECT_EQ(DrawnSize(600, 1.0f), 600);
  // The product is far beyond an int, and converting such a float directly is undefined in C++.
  // The size is capped at the largest int, and a scale that is not a number gives 0.
  EXPECT_EQ(DrawnSize(6000, 1e9f), std::numeric_limits<int>::max());
  EXPECT_EQ(DrawnSize(6000, std::numeric_limits<float>::quiet_NaN()), 0);
  // A refused step hands back the scale it was given instead of clamping to 0.1.
  EXPECT_EQ(ZoomOut(0.105f, 1), 0.105f) << "0.095 is not above 0.1";
  // The subtraction is done in double and rounded to float once at the end; the expected value is
  // built the same way, because the comparison is exact.
  EXPECT_EQ(ZoomOut(0.12f, 1), static_cast<float>(double{0.12f} - 0.01));
}

}  // namespace
}  // namespace visage::testing
