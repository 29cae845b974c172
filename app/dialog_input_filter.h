#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QPoint;
class QWheelEvent;

namespace visage {

class CVisageDlg;

// What the companion windows add to the dialog's own input, watched through
// an event filter so the dialog's handlers stay as they are: the wheel zooms
// about the pointer where asked, a right click on the frame opens its menu,
// and a released button or a repainted frame asks for a fresh preview.
class DialogInputFilter : public QObject {
 public:
  struct Hooks {
    std::function<void()> refresh;               // the preview should catch up
    std::function<bool()> zoomAboutPointer;      // the wheel zooms about the pointer
    std::function<void(QMenu& menu)> addToMenu;  // the frame menu's entries after the first
  };

  DialogInputFilter(CVisageDlg* dialog, Hooks hooks, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HandleWheel(QWheelEvent* event);
  void ShowFrameMenu(const QPoint& globalPos);

  CVisageDlg* m_dialog;
  Hooks m_hooks;
};

}  // namespace visage
