#include "app/folder_review_link.h"

#include <QFileDialog>
#include <QScreen>
#include <QTableWidget>
#include <charconv>

#include "app/preview_layout.h"
#include "app/review_window.h"
#include "app/visage_dlg.h"
#include "dialog/companion_handlers.h"
#include "dialog/control_ids.h"
#include "dialog/current_source.h"
#include "imaging/utf8_path.h"
#include "portrait/output_folder.h"

namespace visage {
namespace {

// The dialog's number (a folder's first row takes it); empty or unreadable
// counts as 1.
std::int32_t FirstNumber(CVisageDlg& dialog) {
  const std::string text = dialog.ControlText(IDC_RESOURCE_NUMBER);
  std::int32_t number = 1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 0) return 1;
  return number;
}

}  // namespace

FolderReviewLink::FolderReviewLink(CVisageDlg* dialog, QWidget* companion)
    : QObject(dialog), m_dialog(dialog), m_companion(companion) {}

FolderReviewLink::~FolderReviewLink() = default;

void FolderReviewLink::ChooseFolder(QWidget* parent) {
  std::optional<std::string> folder;
  if (m_folderAnswer) {
    folder = *m_folderAnswer;
    m_folderAnswer.reset();
  } else {
    QFileDialog dialog(parent, QStringLiteral("打开文件夹"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      folder = dialog.selectedFiles().first().toStdString();
  }
  if (folder) OpenFolder(*folder);
}

void FolderReviewLink::OpenFolder(const std::string& folder) {
  const bool first = !m_window;
  if (first) {
    m_window =
        std::make_unique<ReviewWindow>(ReviewWindow::FaceSearch(), ReviewWindow::KindRenderer());
    m_window->SetOpenRow([this](std::size_t index, const ReviewRow&) { OpenRow(index); });
    if (m_setup) m_setup(*m_window);
  }
  m_openedRow.reset();
  m_window->OpenFolder(PathFromUtf8(folder), FirstNumber(*m_dialog), kOutputFolderName);
  if (first || !m_window->isVisible()) PlaceBesidePreview();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
  m_window->table()->setFocus();
}

// The screen's height, on the wider side beside the preview: the list never
// covers the tiles a row is mended in, and shows as many rows as fit.
void FolderReviewLink::PlaceBesidePreview() {
  const QScreen* screen = m_dialog->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
  const bool beside = m_companion && m_companion->isVisible();
  const QRect preview = beside ? m_companion->frameGeometry() : QRect();
  // The window manager frames the list as it frames the dialog.
  const QMargins margins = FrameMarginsOf(m_dialog->frameGeometry(), m_dialog->geometry());
  m_window->setGeometry(ReviewListPlace(preview, area).marginsRemoved(margins));
}

void FolderReviewLink::OpenRow(std::size_t index) {
  const ReviewRow& row = m_window->review()->row(index);
  if (!OnOpenFolderRow(*m_dialog, row.path, row.number, row.placements)) return;
  m_openedRow = index;
  m_openedSerial = CurrentSourceSerial();
  // The list may cover both: the preview's tiles are where a row is mended.
  if (m_companion) m_companion->raise();
  m_dialog->raise();
  m_dialog->activateWindow();
}

void FolderReviewLink::PortraitSaved() {
  if (!m_window || !m_openedRow || CurrentSourceSerial() != m_openedSerial) return;
  Placements placements;
  const KindsTable& kinds = KindsInUse();
  for (int i = 0; i < kKindCount; ++i)
    placements[i] = {kinds[i].savedX, kinds[i].savedY, kinds[i].savedScale};
  const std::size_t index = *m_openedRow;
  m_openedRow.reset();
  m_window->RowSaved(index, FirstNumber(*m_dialog), placements);
  // Back to the list with the keys: Enter opens the next row to mend.
  m_window->raise();
  m_window->activateWindow();
  m_window->table()->setFocus();
}

}  // namespace visage
