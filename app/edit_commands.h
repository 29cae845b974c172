#pragma once

#include <functional>

class QAction;
class QWidget;

namespace visage {

class CVisageDlg;

// The keyboard's editing commands of the portrait in the making, live in the
// dialog and in every window they are added to: Ctrl+S saves when "保存" is
// usable; Ctrl+Z undoes a placement change, Ctrl+Shift+Z and Ctrl+Y redo it.
class EditCommands {
 public:
  // `changed` is told after an undo or redo changed the placements.
  EditCommands(CVisageDlg& dialog, std::function<void()> changed);

  QAction* save() const { return m_save; }
  QAction* undo() const { return m_undo; }
  QAction* redo() const { return m_redo; }
  void AddTo(QWidget& window) const;
  // Enables the undo and redo entries for a menu about to show.
  void UpdateEnabled() const;

 private:
  CVisageDlg& m_dialog;
  std::function<void()> m_changed;
  QAction* m_save;
  QAction* m_undo;
  QAction* m_redo;
};

}  // namespace visage
