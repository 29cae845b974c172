/*
 * Stands in for the dialog's window in tests: calls made through the port land in public fields
 * that a test reads back. Questions and file choices take their answers from queues the test fills
 * beforehand, one per call, front first. Each kind of prompt has its own queue, and an empty queue
 * answers as a refusal. No method resets the counters or logs, so a test that reuses a port must
 * allow for earlier calls or assign a fresh one.
 */
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_port.h"
#include "raster/bitmap.h"

namespace visage::testing {

// A window that records what it would show and answers questions from a script.
class FakeDialogPort : public DialogPort {
 public:
  struct ShownMessage {
    MessageBoxKind kind;
    std::string text;
    std::string caption;
  };

  // Where the dialog's client area lies on the screen.
  Point clientOrigin{300, 200};

  std::map<int, bool> enabled;
  std::map<int, std::string> texts;
  int focus = 0;
  Rect cropView{};  // client coordinates
  raster::Bitmap shownFrame;
  int framesShown = 0;
  // framesShown when the window last heard of a new source (-1: never).
  int framesShownAtSourceChange = -1;
  int cropClears = 0;
  CursorShape cursor = CursorShape::kArrow;

  std::deque<bool> okCancelAnswers;
  std::deque<bool> yesNoAnswers;
  std::vector<std::string> yesNoQuestions;
  std::vector<std::string> questions;
  std::vector<ShownMessage> messages;
  std::deque<std::optional<std::string>> fileAnswers;
  int fileDialogs = 0;

  void EnableControl(int id, bool on) override { enabled[id] = on; }
  void SetControlText(int id, const std::string& text) override { texts[id] = text; }
  // An id that was never set reads as an empty string, and the lookup adds it to texts.
  std::string ControlText(int id) override { return texts[id]; }
  void SetFocus(int id) override { focus = id; }
  // Stores edges, not a size: 10, 20, 100, 50 becomes {10, 20, 110, 70}.
  void MoveCropView(int left, int top, int width, int height) override {
    cropView = {left, top, left + width, top + height};
  }
  Rect CropViewClientRect() override { return cropView; }
  Rect CropViewScreenRect() override {
    return {cropView.left + clientOrigin.x, cropView.top + clientOrigin.y,
            cropView.right + clientOrigin.x, cropView.bottom + clientOrigin.y};
  }
  void ShowCropFrame(const raster::Bitmap& frame) override {
    shownFrame = frame;
    ++framesShown;
  }
  // framesShown keeps its count, so it can still be compared with framesShownAtSourceChange.
  void ClearCropView() override {
    ++cropClears;
    shownFrame = raster::Bitmap();
  }
  void SetCursor(CursorShape shape) override { cursor = shape; }
  // Logged before the queue is checked, so a question without a scripted answer still appears in
  // questions.
  bool AskOkCancel(const std::string& text, const std::string& caption) override {
    questions.push_back(caption + "|" + text);
    if (okCancelAnswers.empty()) return false;
    const bool answer = okCancelAnswers.front();
    okCancelAnswers.pop_front();
    return answer;
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    yesNoQuestions.push_back(caption + "|" + text);
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
  }
  void ShowMessage(MessageBoxKind kind, const std::string& text,
                   const std::string& caption) override {
    messages.push_back({kind, text, caption});
  }
  std::optional<std::string> ChooseSourceFile() override {
    ++fileDialogs;
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }

  // A null source leaves the mark of the last real one in place.
  void SourceChanged(const SharedSource& source) override {
    if (source) framesShownAtSourceChange = framesShown;
  }

  // Must use the same offset as CropViewScreenRect, or points made here would miss the crop view.
  Point ToScreen(Point client) const {
    return {client.x + clientOrigin.x, client.y + clientOrigin.y};
  }
};

}  // namespace visage::testing
