/*
 * Drives the dialog's handlers in the order a user would and checks what each leaves behind:
 * usable buttons, frame sizes, captions, focus and stored placements. The fixture's port stands in
 * for the window and records what it is told, while the placement itself lives in globals the
 * tests read and set directly. Leaving a kind with OnNextStep stores the committed offsets and
 * scale for it, then shows the next kind's frame from the same placement.
 */
#include "editing_fixture.h"

namespace visage::testing {
namespace {

using WorkflowTest = EditingTest;

TEST_F(WorkflowTest, StartUpState) {
  EXPECT_EQ(Buttons(), "1000");
  EXPECT_EQ(port.texts[IDC_SENSITIVITY], "3");
  EXPECT_EQ(port.cropView.left, 40);
  EXPECT_EQ(port.cropView.top, 80);
  EXPECT_EQ(port.cropView.width(), 480);
  EXPECT_EQ(port.cropView.height(), 480);
  EXPECT_TRUE(port.texts[IDC_KIND_CAPTION].empty());
  // Each row is view width, view height, output width, output height and divisor, for kinds 32 to
  // 36 in order. The two sizes need not share a shape: 422 x 600 goes with 512 x 1024.
  const int sizes[5][5] = {{480, 480, 256, 256, 2},
                           {422, 600, 512, 1024, 1},
                           {408, 240, 256, 128, 2},
                           {288, 246, 128, 128, 3},
                           {288, 288, 64, 64, 6}};
  for (int i = 0; i < 5; ++i) {
    const PortraitKind& k = g_kinds[i];
    EXPECT_EQ((std::array{k.viewWidth, k.viewHeight, k.outWidth, k.outHeight, k.divisor}),
              (std::array{sizes[i][0], sizes[i][1], sizes[i][2], sizes[i][3], sizes[i][4]}));
  }
}

TEST_F(WorkflowTest, ButtonsAndFramesThroughOnePortrait) {
  Select(QuadrantSource());
  EXPECT_EQ(Buttons(), "0100");
  const struct {
    int width, height;
    const char* buttons;
  } steps[] = {{422, 600, "0100"}, {408, 240, "0100"}, {288, 246, "0100"}, {288, 288, "0010"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Cleared each round, so the check below sees only focus set by this step; the fourth step
    // alone sets it.
    port.focus = 0;
    OnNextStep(port);
    EXPECT_EQ(g_step, i + 1);
    EXPECT_EQ(port.cropView.width(), steps[i].width);
    EXPECT_EQ(port.cropView.height(), steps[i].height);
    EXPECT_EQ(port.shownFrame.width(), steps[i].width);
    EXPECT_EQ(port.shownFrame.height(), steps[i].height);
    EXPECT_EQ(Buttons(), steps[i].buttons);
    EXPECT_EQ(port.texts[IDC_KIND_CAPTION], g_kindCaptions[i + 1]);
    EXPECT_EQ(port.focus, i == 3 ? IDC_CROP_VIEW : 0);
  }
  EXPECT_EQ(port.texts[IDC_KIND_CAPTION], "36  小头像，额头到下巴，位置正中");
}

TEST_F(WorkflowTest, NextStepStoresTheCommittedPlacementAndKeepsIt) {
  Select(QuadrantSource());
  // Both pairs are set because the step stores the committed offsets, while the frame is drawn
  // from the live ones.
  g_offsetX = g_liveX = -30;
  g_offsetY = g_liveY = 15;
  g_scale = 1.5f;
  OnNextStep(port);
  EXPECT_EQ(g_kinds[0].savedX, -30);
  EXPECT_EQ(g_kinds[0].savedY, 15);
  EXPECT_EQ(g_kinds[0].savedScale, 1.5f);
  EXPECT_EQ(g_offsetX, -30);
  EXPECT_EQ(g_scale, 1.5f);
  // The red quadrant, 75 x 60 at 1.5, starts at -30,15 in the 422 x 600 frame.
  EXPECT_EQ(FramePixel(5, 14), kWhite);
  // Frame column 5 is source column (5 + 30) / 1.5 = 23, in the red half; column 50 is 53, past
  // the border at 50.
  EXPECT_EQ(FramePixel(5, 40), kRed);
  EXPECT_EQ(FramePixel(50, 40), kBlue);
}

TEST_F(WorkflowTest, NextStepDuringAnOpenDragStoresTheOffsetsOfBefore) {
  Select(QuadrantSource());
  OnLButtonDown(port, MK_LBUTTON, Inside(100, 100));
  OnMouseMove(port, MK_LBUTTON, Inside(150, 120));
  OnNextStep(port);  // the button went up outside the dialog
  EXPECT_EQ(g_kinds[0].savedX, 0);
  EXPECT_EQ(g_kinds[0].savedY, 0);
  // The drag moved the picture by 50, 20, so its left edge is at column 50.
  EXPECT_EQ(FramePixel(49, 30), kWhite) << "the new frame shows the live offsets";
  EXPECT_EQ(FramePixel(51, 30), kRed);
}

TEST_F(WorkflowTest, FourUntouchedStepsStoreTheStartPlacement) {
  Select(QuadrantSource());
  for (int i = 0; i < 4; ++i) OnNextStep(port);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_kinds[i].savedX, 0);
    EXPECT_EQ(g_kinds[i].savedY, 0);
    EXPECT_EQ(g_kinds[i].savedScale, 1.0f);
  }
}

TEST_F(WorkflowTest, ContinueDisablesSaveBeforeTheFileDialog) {
  Select(QuadrantSource());
  for (int i = 0; i < 4; ++i) OnNextStep(port);
  port.EnableControl(IDC_NEXT_STEP, false);
  port.EnableControl(IDC_SAVE, false);
  port.EnableControl(IDC_CONTINUE, true);
  // Zero means no portrait is in the making, so continuing has nothing to ask about.
  g_editing = 0;
  port.fileAnswers.push_back(QuadrantSource());
  OnContinue(port);
  EXPECT_EQ(Buttons(), "0100");
  EXPECT_EQ(g_continueMode, 1);
  EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], "2");
  EXPECT_TRUE(port.questions.empty()) << "no abandon question after a finished portrait";
}

}  // namespace
}  // namespace visage::testing
