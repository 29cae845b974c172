/*
 * Watches the dialog and its crop view from outside and turns their events into preview refreshes,
 * pointer zooms and the frame menu. The crop view lets mouse events through, so clicks and wheel
 * turns are caught on the dialog, and only paints are watched on the view itself. Events that
 * return true here never reach the dialog's own handlers.
 */
#include "app/dialog_input_filter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWheelEvent>

#include "app/crop_view_widget.h"
#include "app/visage_dlg.h"
#include "dialog/companion_handlers.h"
#include "dialog/current_source.h"

namespace visage {

DialogInputFilter::DialogInputFilter(CVisageDlg* dialog, Hooks hooks, QObject* parent)
    : QObject(parent), m_dialog(dialog), m_hooks(std::move(hooks)) {
  dialog->installEventFilter(this);
  dialog->cropView()->installEventFilter(this);
}

bool DialogInputFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_dialog->cropView()) {
    // A filter runs before the widget handles the event, so the hook is called ahead of the actual
    // painting; returning false lets the paint go on.
    if (event->type() == QEvent::Paint) m_hooks.refresh();
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
      m_hooks.refresh();
      break;
    case QEvent::Wheel:
      return HandleWheel(static_cast<QWheelEvent*>(event));
    case QEvent::ContextMenu: {
      auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      if (!m_dialog->cropView()->geometry().contains(menuEvent->pos())) break;
      ShowFrameMenu(menuEvent->globalPos());
      return true;
    }
    default:
      break;
  }
  return false;
}

bool DialogInputFilter::HandleWheel(QWheelEvent* event) {
  const QRect frame = m_dialog->cropView()->geometry();
  const QPoint at = event->position().toPoint();
  if (!m_hooks.zoomAboutPointer() || !frame.contains(at) || event->angleDelta().y() == 0)
    return false;
  // Swallowed, not passed on: otherwise the dialog would still get the wheel turn while a question
  // is open.
  if (m_dialog->AnswerPending()) return true;
  // From dialog to frame coordinates: with the frame at (30, 90), a pointer at (130, 140) becomes
  // (100, 50).
  const QPoint inFrame = at - frame.topLeft();
  OnZoomAbout(*m_dialog, event->angleDelta().y(), {inFrame.x(), inFrame.y()});
  return true;
}

void DialogInputFilter::ShowFrameMenu(const QPoint& globalPos) {
  QMenu menu(m_dialog);
  // The dialog's own "自动放置" entry, with its shortcut, stands first.
  QAction* take = m_dialog->takeProposalsAction();
  take->setEnabled(PortraitInMaking());
  menu.addAction(take);
  menu.addSeparator();
  m_hooks.addToMenu(menu);
  menu.exec(globalPos);
  // exec returns once the menu has closed. A disabled action's shortcut is dead too, hence the
  // enabling here.
  take->setEnabled(true);  // the shortcut stays live; taking checks for itself
}

}  // namespace visage
