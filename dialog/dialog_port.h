#pragma once

#include <optional>
#include <string>

#include "portrait/geometry.h"
#include "portrait/loaded_source.h"
#include "portrait/messages.h"

namespace visage {

namespace raster {
class Bitmap;
}

class PreviewPort;

enum class CursorShape { kArrow, kHand };

// Everything the editing code needs of the window. Texts are UTF-8; control
// ids are the IDC_ values of control_ids.h; points and rectangles are pixels.
class DialogPort {
 public:
  virtual ~DialogPort() = default;

  virtual void EnableControl(int id, bool enabled) = 0;
  virtual void SetControlText(int id, const std::string& text) = 0;
  virtual std::string ControlText(int id) = 0;
  virtual void SetFocus(int id) = 0;

  // Moves and sizes the crop view in the dialog's client area.
  virtual void MoveCropView(int left, int top, int width, int height) = 0;
  virtual Rect CropViewClientRect() = 0;
  virtual Rect CropViewScreenRect() = 0;
  // Shows a composed frame of the crop view's size; the window keeps a copy
  // and repaints it when asked.
  virtual void ShowCropFrame(const raster::Bitmap& frame) = 0;
  // Fills the crop view with opaque white.
  virtual void ClearCropView() = 0;
  virtual void SetCursor(CursorShape shape) = 0;

  // OK/Cancel question owned by the dialog, no icon; true only for OK.
  virtual bool AskOkCancel(const std::string& text, const std::string& caption) = 0;
  // Yes/No question owned by the dialog, question icon; true only for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // `caption` is unused for kAppWarning (the application's name is the title).
  virtual void ShowMessage(MessageBoxKind kind, const std::string& text,
                           const std::string& caption) = 0;
  // The open-file dialog for a source picture; the full path, or nothing when cancelled.
  virtual std::optional<std::string> ChooseSourceFile() = 0;

  // The companion preview window, where there is one.
  virtual PreviewPort* Preview() { return nullptr; }
  // A new current source (null: none) was installed; whatever works from the
  // source in the background takes its own shared copy here.
  virtual void SourceChanged(const SharedSource& /*source*/) {}
};

}  // namespace visage
