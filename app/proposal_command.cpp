#include "app/proposal_command.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "app/auto_placer.h"
#include "app/crop_view_widget.h"
#include "app/visage_dlg.h"
#include "dialog/current_source.h"

namespace visage {
namespace {

// The crop view lets the mouse through to the dialog, so the dialog hears the
// right button and shows the frame's menu when it was pressed over the frame.
class CropMenuFilter : public QObject {
 public:
  CropMenuFilter(CVisageDlg& dialog, QAction& action)
      : QObject(&dialog), m_dialog(dialog), m_action(action) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &m_dialog || event->type() != QEvent::ContextMenu) return false;
    const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    if (!m_dialog.cropView()->geometry().contains(menuEvent->pos())) return false;
    m_action.setEnabled(PortraitInMaking());
    QMenu menu(&m_dialog);
    menu.addAction(&m_action);
    menu.exec(menuEvent->globalPos());
    m_action.setEnabled(true);  // the shortcut stays live; taking checks for itself
    return true;
  }

 private:
  CVisageDlg& m_dialog;
  QAction& m_action;
};

}  // namespace

QAction* InstallTakeProposalsCommand(CVisageDlg& dialog, AutoPlacer& placer) {
  auto* action = new QAction(QStringLiteral("自动放置"), &dialog);
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  action->setShortcutContext(Qt::WindowShortcut);
  action->setShortcutVisibleInContextMenu(true);
  QObject::connect(action, &QAction::triggered, &dialog, [&placer] { placer.Press(); });
  dialog.addAction(action);
  dialog.installEventFilter(new CropMenuFilter(dialog, *action));
  return action;
}

}  // namespace visage
