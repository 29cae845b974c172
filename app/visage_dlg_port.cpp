// The window side of DialogPort: what the editing handlers ask of the dialog.
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>

#include "app/crop_view_widget.h"
#include "app/search_busy.h"
#include "app/source_file_dialog.h"
#include "app/visage_dlg.h"
#include "dialog/control_ids.h"
#include "imaging/trace_marks.h"

namespace visage {
namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

void CVisageDlg::EnableControl(int id, bool enabled) {
  if (QWidget* control = Control(id)) control->setEnabled(enabled);
}

void CVisageDlg::SetControlText(int id, const std::string& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) {
    edit->setText(Q(text));
    edit->setCursorPosition(0);
  }
}

std::string CVisageDlg::ControlText(int id) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) return edit->text().toStdString();
  return {};
}

void CVisageDlg::SetFocus(int id) {
  if (QWidget* control = Control(id)) control->setFocus(Qt::OtherFocusReason);
}

void CVisageDlg::MoveCropView(int left, int top, int width, int height) {
  m_cropView->setGeometry(left, top, width, height);
  m_cropView->raise();  // no other control covers any part of the frame
  m_cropView->repaint();
}

Rect CVisageDlg::CropViewClientRect() {
  const QRect r = m_cropView->geometry();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect CVisageDlg::CropViewScreenRect() {
  const QPoint topLeft = m_cropView->mapToGlobal(QPoint(0, 0));
  return {topLeft.x(), topLeft.y(), topLeft.x() + m_cropView->width(),
          topLeft.y() + m_cropView->height()};
}

void CVisageDlg::ShowCropFrame(const raster::Bitmap& frame) { m_cropView->ShowFrame(frame); }

void CVisageDlg::ClearCropView() { m_cropView->ClearToWhite(); }

void CVisageDlg::SetCursor(CursorShape shape) {
  m_cursor = shape;
  ApplyCursor();
}

// The hand over the frame stays: the picture can be placed during a search.
void CVisageDlg::ApplyCursor() {
  if (m_cursor == CursorShape::kHand)
    setCursor(Qt::PointingHandCursor);
  else
    setCursor(m_searchBusy && m_searchBusy->busy() ? Qt::BusyCursor : Qt::ArrowCursor);
}

bool CVisageDlg::AskOkCancel(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok | QMessageBox::Cancel,
                  this);
  return RunBox(box) == QMessageBox::Ok;
}

bool CVisageDlg::AskYesNo(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No,
                  this);
  box.setDefaultButton(QMessageBox::No);
  return RunBox(box) == QMessageBox::Yes;
}

void CVisageDlg::ShowMessage(MessageBoxKind kind, const std::string& text,
                             const std::string& caption) {
  switch (kind) {
    case MessageBoxKind::kSystemError: {
      QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok);
      RunBox(box);
      break;
    }
    case MessageBoxKind::kAppWarning: {
      QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), Q(text),
                      QMessageBox::Ok, this);
      RunBox(box);
      break;
    }
    case MessageBoxKind::kDialog: {
      QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok, this);
      RunBox(box);
      break;
    }
  }
}

int CVisageDlg::RunBox(QDialog& box) {
  // A box without owner (the system's error box) blocks the whole program,
  // as such a box does.
  if (box.parentWidget()) box.setWindowModality(Qt::WindowModal);
  ++m_openBoxes;
  const int result = box.exec();
  --m_openBoxes;
  return result;
}

void CVisageDlg::AnswerNextFileDialogForTesting(std::optional<std::string> path) {
  m_fileAnswersForTesting.push_back(std::move(path));
}

std::optional<std::string> CVisageDlg::ChooseSourceFile() {
  std::optional<std::string> chosen;
  if (!m_fileAnswersForTesting.empty()) {
    chosen = m_fileAnswersForTesting.front();
    m_fileAnswersForTesting.pop_front();
  } else {
    // Taken down once the picture is on show: ending the dialog waits for the
    // thread that reads the folder, which the picture need not wait for.
    auto* dialog = new SourceFileDialog(this);
    const auto end = qScopeGuard([dialog] { dialog->deleteLater(); });
    if (!m_lastSource.isEmpty()) {
      // Where the last picture came from, the next one there ready for Enter.
      dialog->setDirectory(QFileInfo(m_lastSource).absolutePath());
      const QString next = NextPictureAfter(m_lastSource, PicturePatterns(*dialog));
      if (!next.isEmpty()) dialog->selectFile(next);
    } else if (!m_firstFolder.isEmpty()) {
      dialog->setDirectory(m_firstFolder);
    }
    if (RunBox(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
      return std::nullopt;
    TraceMark("file dialog: closed");
    chosen = dialog->selectedFiles().first().toStdString();
  }
  // The next dialog opens where this source was found.
  if (chosen) m_lastSource = QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath();
  return chosen;
}

}  // namespace visage
