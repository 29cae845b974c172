/*
 * Creates the save, undo and redo actions once and shares them among windows, so shortcuts and
 * menu entries run the same code. Each trigger first checks that the dialog has no question
 * pending. The actions belong to the dialog, but their handlers use this object, so it has to live
 * as long as they can be triggered.
 */
#include "app/edit_commands.h"

#include <QAction>
#include <QPushButton>

#include "app/visage_dlg.h"
#include "dialog/control_ids.h"
#include "dialog/placement_undo.h"

namespace visage {

EditCommands::EditCommands(CVisageDlg& dialog, std::function<void()> changed)
    : m_dialog(dialog),
      m_changed(std::move(changed)),
      m_save(new QAction(QStringLiteral("保存"), &dialog)),
      m_undo(new QAction(QStringLiteral("撤销"), &dialog)),
      m_redo(new QAction(QStringLiteral("重做"), &dialog)) {
  m_save->setShortcut(QKeySequence::Save);
  m_undo->setShortcut(QKeySequence::Undo);
  m_redo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* action : {m_save, m_undo, m_redo}) {
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
  }
  QObject::connect(m_save, &QAction::triggered, &dialog, [this] {
    // Clicking the real button makes the shortcut follow the button's enabled state and run
    // whatever its click runs.
    auto* save = qobject_cast<QPushButton*>(m_dialog.Control(IDC_SAVE));
    if (save && save->isEnabled() && !m_dialog.AnswerPending()) save->click();
  });
  const auto step = [this](bool (*handler)(DialogPort&)) {
    return [this, handler] {
      // The order matters: the handler is not run during a question, and the listener hears only
      // of a step that returned true.
      if (!m_dialog.AnswerPending() && handler(m_dialog) && m_changed) m_changed();
    };
  };
  QObject::connect(m_undo, &QAction::triggered, &dialog, step(OnUndoPlacement));
  QObject::connect(m_redo, &QAction::triggered, &dialog, step(OnRedoPlacement));
  AddTo(dialog);
}

void EditCommands::AddTo(QWidget& window) const {
  window.addAction(m_save);
  window.addAction(m_undo);
  window.addAction(m_redo);
}

void EditCommands::UpdateEnabled() const {
  m_undo->setEnabled(CanUndoPlacement());
  m_redo->setEnabled(CanRedoPlacement());
}

}  // namespace visage
