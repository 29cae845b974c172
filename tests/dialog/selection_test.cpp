/*
 * Checks what choosing a source picture does to the dialog: which globals, buttons, texts and
 * frame pixels are left after success, after a refusal and after the user backs out. The tests
 * queue answers in the fake port for the file dialog and the abandon question, call a handler, and
 * read the result from the port and the editing globals. While g_editing is 1 a new selection
 * first asks whether to abandon the portrait, so tests either queue an answer or set it to 0 as a
 * save does.
 */
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <vector>

#include "editing_fixture.h"

namespace visage::testing {
namespace {

using SelectionTest = EditingTest;

TEST_F(SelectionTest, SuccessShowsThePictureAndEntersEditing) {
  const std::string path = QuadrantSource(600, 400);
  Select(path);

  EXPECT_EQ(g_editing, 1);
  EXPECT_EQ(g_step, 0);
  ASSERT_TRUE(g_sourceImage);
  ASSERT_TRUE(g_source);
  // 54 is the 14-byte file header plus the 40-byte info header. Four bytes a pixel follow, though
  // the file may have three: 960054 bytes for 600 x 400.
  EXPECT_EQ(g_source->picture().colorBmpSize, 54 + 4 * 600 * 400);
  // One picture in memory: draws read the alpha from the colour image.
  EXPECT_TRUE(g_source->picture().alphaBmp.empty());
  EXPECT_EQ(g_source->path(), path);
  EXPECT_EQ(Buttons(), "0100");
  EXPECT_EQ(port.texts[IDC_SOURCE_PATH], path);
  EXPECT_EQ(port.texts[IDC_KIND_CAPTION], g_kindCaptions[0]);
  EXPECT_EQ(port.focus, IDC_CROP_VIEW);
  EXPECT_FLOAT_EQ(g_scale, 1.0f);
  // 600 x 400 at its own size: cut at the frame's right edge, white below row 400.
  ASSERT_EQ(port.shownFrame.width(), 480);
  ASSERT_EQ(port.shownFrame.height(), 480);
  EXPECT_EQ(FramePixel(10, 10), kRed);
  // Column 479 is the last one of the frame. It is blue because the picture's right half starts
  // well before it.
  EXPECT_EQ(FramePixel(479, 10), kBlue);
  EXPECT_EQ(FramePixel(10, 399), kGreen);
  EXPECT_EQ(FramePixel(10, 400), kWhite);
  EXPECT_TRUE(port.texts[IDC_RESOURCE_NUMBER].empty()) << "numbered outside continue mode";
  // The first frame stands before the face search and the preview start.
  EXPECT_EQ(port.framesShownAtSourceChange, 1);
}

// One way for a selection to end without a portrait, and the traces it leaves.
struct EarlyEnd {
  const char* name;
  bool cancelDialog;
  std::vector<std::uint8_t> file;
  std::string message;  // "" = none
  // Also decides the expected box: a refusal that comes after the path is shown is an app warning,
  // an earlier one a system error.
  bool pathShown;
};

TEST_F(SelectionTest, EndsEarlyWithTheStateEachEndLeaves) {
  std::vector<std::uint8_t> damaged = MakeBmp(4, 4, 24, [](int, int) { return kRed; });
  // A single byte after the picture's end is enough for the file to count as damaged.
  damaged.push_back(0);
  std::vector<std::uint8_t> depth16 = MakeBmp(4, 4, 24, [](int, int) { return kRed; });
  // Byte 28 is the low byte of the BMP header's bit depth. The size and the rest of the file stay
  // as for 24 bits.
  depth16[28] = 16;
  const EarlyEnd cases[] = {
      {"dialog cancelled", true, {}, "", false},
      {"not a bmp", false, {'X', 'Y', 0, 0, 0, 0}, "非BMP文件!", false},
      {"damaged", false, damaged, "文件已损坏，请检查！", false},
      {"16 bits", false, depth16, "仅支持24位色和32位色的bmp图片！\n ", true},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh globals and a fresh port, so no message or path of the case
    // before is counted.
    ResetEditingState();
    port = FakeDialogPort();
    InitializeEditing(port);
    // Starts from a late step with a small view; otherwise step 0 and 480 x 480 below would hold
    // even if nothing were reset.
    port.MoveCropView(40, 80, 288, 288);
    g_step = 3;
    if (c.cancelDialog) {
      port.fileAnswers.push_back(std::nullopt);
      OnSelectSource(port);
    } else {
      Select(WriteFile(m_dir / "case.bmp", c.file));
    }
    EXPECT_EQ(g_step, 0);
    EXPECT_EQ(port.cropView.width(), 480);
    EXPECT_EQ(port.cropView.height(), 480);
    EXPECT_EQ(g_editing, 0);
    EXPECT_FALSE(g_sourceImage);
    EXPECT_EQ(Buttons(), "1000");
    EXPECT_EQ(port.framesShown, 0);
    // Asks whether the path field was ever written, not what it holds.
    EXPECT_EQ(port.texts.count(IDC_SOURCE_PATH) > 0, c.pathShown);
    if (c.message.empty()) {
      EXPECT_TRUE(port.messages.empty());
    } else {
      ASSERT_EQ(port.messages.size(), 1u);
      EXPECT_EQ(port.messages[0].text, c.message);
      const MessageBoxKind kind =
          c.pathShown ? MessageBoxKind::kAppWarning : MessageBoxKind::kSystemError;
      EXPECT_EQ(port.messages[0].kind, kind);
      if (!c.pathShown) {
        EXPECT_EQ(port.messages[0].caption, "错误!");
      }
    }
  }
}

// A file that cannot even be opened as one (a pipe, a folder, one gone
// since it was chosen) is said, naming it; the portrait does not begin.
TEST_F(SelectionTest, AFileThatCannotBeOpenedIsSaid) {
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {{m_dir.string(), "这是一个文件夹"},
                             {(m_dir / "gone.bmp").string(), "文件或文件夹不存在"}};
#ifndef _WIN32
  // A pipe without a writer: opening it the plain way would wait forever instead of failing.
  ASSERT_EQ(::mkfifo((m_dir / "pipe.bmp").c_str(), 0600), 0);
  cases.push_back({(m_dir / "pipe.bmp").string(), "不是普通文件"});
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    port.messages.clear();
    Select(c.path);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].kind, MessageBoxKind::kSystemError);
    EXPECT_EQ(port.messages[0].caption, "错误!");
    // The whole text is compared, so the path and the reason each have to be in their place.
    EXPECT_EQ(port.messages[0].text, "文件读取失败：" + c.path + "（" + c.reason + "）");
    EXPECT_EQ(g_editing, 0);
  }
}

TEST_F(SelectionTest, DecoderRefusalDropsTheOldImages) {
  Select(QuadrantSource());
  // With editing over, the next selection goes ahead without the abandon question.
  g_editing = 0;  // as after a save
  std::vector<std::uint8_t> depth8 = MakeBmp(4, 4, 24, [](int, int) { return kRed; });
  depth8[28] = 8;
  Select(WriteFile(m_dir / "eight.bmp", depth8));
  // The old picture must not stay behind a refused one, or later draws would show a source that
  // was not chosen.
  EXPECT_FALSE(g_source);
  EXPECT_FALSE(g_sourceImage);
}

TEST_F(SelectionTest, AbandonDeclinedLeavesThePortraitUntouched) {
  const std::string path = QuadrantSource();
  Select(path);
  g_offsetX = g_liveX = 12;
  g_scale = 1.5f;
  OnNextStep(port);
  const int shown = port.framesShown;

  g_continueMode = 1;
  port.okCancelAnswers.push_back(false);
  // No file answer is queued, as the refusal has to come before the file dialog opens.
  OnSelectSource(port);

  ASSERT_EQ(port.questions.size(), 1u);
  // The port notes a question as its caption and its text with a bar between them.
  EXPECT_EQ(port.questions[0], "警告!|文件未编辑完成，确认放弃编辑吗?");
  EXPECT_EQ(port.fileDialogs, 1);  // only the first selection's
  EXPECT_EQ(g_editing, 1);
  EXPECT_EQ(g_step, 1);
  EXPECT_TRUE(g_sourceImage);
  EXPECT_EQ(g_offsetX, 12);
  EXPECT_FLOAT_EQ(g_scale, 1.5f);
  // 422 is the view's width at the second step; a reset to the first would make it 480.
  EXPECT_EQ(port.cropView.width(), 422);
  EXPECT_EQ(port.texts[IDC_SOURCE_PATH], path);
  EXPECT_EQ(port.framesShown, shown);
}

TEST_F(SelectionTest, AbandonConfirmedThenCancelledLeavesABlankPortrait) {
  Select(QuadrantSource());
  OnNextStep(port);
  // Two answers for two prompts: yes to abandoning, then the file dialog cancelled.
  port.okCancelAnswers.push_back(true);
  port.fileAnswers.push_back(std::nullopt);
  OnSelectSource(port);

  EXPECT_EQ(g_editing, 0);
  EXPECT_FALSE(g_sourceImage);
  // The field is set to one blank, not to an empty text.
  EXPECT_EQ(port.texts[IDC_SOURCE_PATH], " ");
  EXPECT_EQ(port.cropClears, 1);
  EXPECT_EQ(g_step, 0);
  EXPECT_EQ(port.cropView.width(), 480);
  EXPECT_FALSE(g_source) << "an abandoned portrait lets its picture go";
}

TEST_F(SelectionTest, AbandonConfirmedThenANewPicture) {
  Select(QuadrantSource());
  port.okCancelAnswers.push_back(true);
  Select(SolidSource(50, 50, kGreen));
  EXPECT_EQ(g_editing, 1);
  EXPECT_EQ(g_sourceImage->width(), 50);
  EXPECT_EQ(FramePixel(25, 25), kGreen);
  EXPECT_EQ(FramePixel(60, 60), kWhite);
}

// An empty field counts as 1 and becomes 2, while text without leading digits counts as 0 and
// becomes 1. "12ab" is read as far as 12, leading zeros are not kept, and the largest 32-bit int
// stays as it is instead of wrapping round to a negative number.
TEST_F(SelectionTest, ContinueModeCountsTheNumberUp) {
  const struct {
    const char* typed;
    const char* counted;
  } cases[] = {
      {"", "2"},
      {"7", "8"},
      {"0099", "100"},
      {"-3", "-2"},
      {"12ab", "13"},
      {"abc", "1"},
      {"2147483647", "2147483647"},
      {"99999999999", "2147483647"},
  };
  const std::string path = QuadrantSource();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The round before began a portrait; without this, OnContinue would meet the abandon question.
    g_editing = 0;
    port.texts[IDC_RESOURCE_NUMBER] = c.typed;
    port.fileAnswers.push_back(path);
    OnContinue(port);
    EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], c.counted);
  }
}

TEST_F(SelectionTest, ContinueWithCancelledDialogKeepsTheNumber) {
  Select(QuadrantSource());
  for (int i = 0; i < 4; ++i) OnNextStep(port);
  // As after a save that stopped at a file: continue is the way on.
  port.EnableControl(IDC_SAVE, false);
  // With 保存 off and continue on, only the last digit of Buttons() is left set.
  port.EnableControl(IDC_CONTINUE, true);
  g_editing = 0;
  port.texts[IDC_RESOURCE_NUMBER] = "41";
  port.fileAnswers.push_back(std::nullopt);
  OnContinue(port);
  EXPECT_EQ(Buttons(), "0001");
  // The number goes up only once a picture is chosen, so cancelling does not use one up.
  EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], "41");
  EXPECT_EQ(port.cropView.width(), 480);
  EXPECT_EQ(g_continueMode, 1);
}

// A second picture starts at its own size at the frame's corner, whatever the
// first one was left at.
TEST_F(SelectionTest, SecondSelectionStartsFromTheCornerAtItsOwnSize) {
  Select(QuadrantSource());
  // A drag by (40, -10), then one wheel notch, which gives both the offset and the scale values
  // that must not carry over.
  OnLButtonDown(port, MK_LBUTTON, Inside(100, 100));
  OnMouseMove(port, MK_LBUTTON, Inside(140, 90));
  OnLButtonUp(port, 0, Inside(140, 90));
  // Wheel messages carry screen coordinates, unlike the button and move messages above, hence the
  // conversion.
  OnMouseWheel(port, 0, 120, port.ToScreen(Inside(50, 50)));
  OnNextStep(port);
  // Without a changed zoom the check for 1.0 below would pass by itself.
  ASSERT_NE(g_scale, 1.0f);
  port.okCancelAnswers.push_back(true);
  Select(QuadrantSource(60, 40));
  EXPECT_EQ(g_scale, 1.0f);
  EXPECT_EQ(g_offsetX, 0);
  EXPECT_EQ(g_offsetY, 0);
  EXPECT_EQ(g_liveX, 0);
  EXPECT_EQ(g_liveY, 0);
  EXPECT_EQ(g_step, 0);
  EXPECT_EQ(FramePixel(0, 0), kRed);
  // (59, 39) is the last pixel of the 60 x 40 picture; one further right or down is white.
  EXPECT_EQ(FramePixel(59, 39), kGreen);
  EXPECT_EQ(FramePixel(60, 10), kWhite);
  EXPECT_EQ(FramePixel(10, 40), kWhite);
  // Placing it stores its own placement, not the first picture's.
  OnNextStep(port);
  // The first picture had stored its own placement for kind 32 here, so zeros show that it was
  // replaced.
  EXPECT_EQ(g_kinds[0].savedX, 0);
  EXPECT_EQ(g_kinds[0].savedY, 0);
  EXPECT_EQ(g_kinds[0].savedScale, 1.0f);
}

// Spelled out, blanks included, so that no character can go missing.
TEST_F(SelectionTest, KindCaptionsAreTheFixedTexts) {
  const char* const captions[kKindCount] = {
      "32  半身像，头部发丝到胸部",
      "33  半身像，头部上方半头到腰部",
      "34  脸  像，额头最上方到下巴，几乎不留发顶和脖子",
      "35  小头像，额头上面一点到喉结处，头部要稍偏左一点",
      "36  小头像，额头到下巴，位置正中",
  };
  Select(QuadrantSource());
  for (int i = 0; i < kKindCount; ++i) {
    EXPECT_EQ(port.texts[IDC_KIND_CAPTION], captions[i]);
    // No step after the last kind: five captions need four steps.
    if (i < kKindCount - 1) OnNextStep(port);
  }
}

}  // namespace
}  // namespace visage::testing
