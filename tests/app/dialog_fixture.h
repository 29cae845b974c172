#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/visage_dlg.h"
#include "dialog/editing_state.h"
#include "modal_answers.h"

namespace visage::testing {

// A new dialog, shown and exposed, over a fresh editing state, with `dir` as
// the current folder (where BMPOUT goes). `beforeShow` runs between making
// the dialog and showing it, where the program makes its companion window.
// False when the folder or the window cannot be had.
inline bool OpenDialogIn(const QTemporaryDir& dir, std::unique_ptr<CVisageDlg>& dialog,
                         const std::function<void()>& beforeShow = {}) {
  ResetEditingState();
  if (!dir.isValid() || !QDir::setCurrent(dir.path())) return false;
  dialog = std::make_unique<CVisageDlg>();
  if (beforeShow) beforeShow();
  dialog->show();
  return QTest::qWaitForWindowExposed(dialog.get());
}

// Ends a test's dialog: no answer to a box left waiting, the dialog gone, the
// editing state fresh for the next test.
inline void CloseDialog(std::unique_ptr<CVisageDlg>& dialog) {
  StopPendingAnswers();
  dialog.reset();
  ResetEditingState();
}

}  // namespace visage::testing
