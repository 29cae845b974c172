/*
 * Turns key presses in the registered windows into moves and zooms of the picture. An
 * application-wide event filter sees a press first, lets it through when it belongs to another
 * window or a text field has the focus, and otherwise looks it up in a table of moves. A key found
 * there is consumed, so the focused widget doesn't get it.
 */
#include "app/picture_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "app/visage_dlg.h"
#include "dialog/companion_handlers.h"

namespace visage {

PictureKeys::PictureKeys(CVisageDlg& dialog) : QObject(&dialog), m_dialog(dialog) {
  m_windows.insert(&dialog);
  // Seen before the widget with the focus: a button would take the arrows to
  // move the focus.
  qApp->installEventFilter(this);
}

PictureKeys::~PictureKeys() { qApp->removeEventFilter(this); }

void PictureKeys::AddWindow(QWidget* window) {
  m_windows.insert(window);
  // The set holds bare pointers, so a window's entry must go with it.
  connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
}

bool PictureKeys::InOurWindow(QObject* watched) const {
  // The filter sees events of objects that are not widgets too; the cast below needs this check.
  if (!watched->isWidgetType()) return false;
  return m_windows.contains(static_cast<QWidget*>(watched)->window());
}

bool PictureKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !InOurWindow(watched)) return false;
  if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) return false;
  return Apply(*static_cast<QKeyEvent*>(event));
}

bool PictureKeys::Apply(const QKeyEvent& event) {
  struct Move {
    int key, dx, dy, zoom;
  };
  static constexpr Move kMoves[] = {
      {Qt::Key_Left, -1, 0, 0},  {Qt::Key_Right, 1, 0, 0}, {Qt::Key_Up, 0, -1, 0},
      {Qt::Key_Down, 0, 1, 0},   {Qt::Key_Plus, 0, 0, 1},  {Qt::Key_Equal, 0, 0, 1},
      {Qt::Key_Minus, 0, 0, -1},
  };
  // Shift and the keypad flag are allowed, since plus may need Shift; Ctrl, Alt and the like leave
  // the key to others.
  const Qt::KeyboardModifiers other = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (other != Qt::NoModifier) return false;
  const auto move = std::find_if(std::begin(kMoves), std::end(kMoves),
                                 [&event](const Move& m) { return m.key == event.key(); });
  if (move == std::end(kMoves)) return false;
  // A box of the dialog waits for its answer: its handler still holds the portrait.
  if (m_dialog.AnswerPending()) return true;
  // Shift+Left gives -1 * 10, a move of (-10, 0); zooming ignores the step.
  const int step = (event.modifiers() & Qt::ShiftModifier) ? 10 : 1;
  if (move->zoom != 0)
    OnZoomAboutCentre(m_dialog, move->zoom > 0);
  else
    OnMoveBy(m_dialog, move->dx * step, move->dy * step);
  return true;
}

}  // namespace visage
