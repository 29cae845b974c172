/*
 * Takes one picture from the folder list through the dialog and back, checking that both windows
 * work on the same placements. The folder is searched in the background, so the test waits for the
 * count before it reads a row. A change made in the dialog has to show up in the list's row after
 * saving, and saving that row again by the folder's own route has to give identical files.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "../portrait/test_bmp.h"
#include "app/folder_review_link.h"
#include "app/preview_window.h"
#include "app/proposal_service.h"
#include "app/review_window.h"
#include "app/visage_dlg.h"
#include "dialog/control_ids.h"
#include "dialog_fixture.h"
#include "folder/folder_save.h"
#include "portrait/saved_files.h"
#include "process_probe.h"

using namespace visage;
using namespace visage::testing;

namespace fs = std::filesystem;

// The folder review reached from the dialog: Ctrl+O, a row opened with Enter,
// kind 34 nudged in the dialog, 保存, and the row checked in the list.
class FolderReviewTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<CVisageDlg> m_dialog;
  // Declared after the dialog it points to, so it is also destroyed first if cleanup never runs.
  std::unique_ptr<PreviewWindow> m_preview;

  QPushButton* Button(int id) { return static_cast<QPushButton*>(m_dialog->Control(id)); }
  // A missing file gives an empty string, the same as an empty one.
  std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private slots:
  void init() {
    QVERIFY(OpenDialogIn(m_dir, m_dialog,
                         [this] { m_preview = std::make_unique<PreviewWindow>(m_dialog.get()); }));
    m_preview->ShowBesideDialog();
  }
  void cleanup() {
    // The preview was made with a pointer to the dialog and therefore goes first.
    m_preview.reset();
    CloseDialog(m_dialog);
  }

  void aRowOpensInTheDialogAndItsSaveChecksIt() {
    const fs::path photos = fs::path(m_dir.path().toStdString()) / "photos";
    fs::create_directories(photos);
    fs::copy_file(fs::path(VISAGE_PLACING_FIXTURES) / "astronaut_face.bmp", photos / "face.bmp");
    // A smooth gradient with no face in it. x * 2 reaches 238 at most, so it fits a byte.
    WriteFile(
        photos / "wall.bmp", MakeBmp(120, 90, 24, [](int x, int y) {
          return Bgra{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y), 90, 255};
        }));
    static_cast<QLineEdit*>(m_dialog->Control(IDC_RESOURCE_NUMBER))->setText("30");
    m_preview->folderReview()->AnswerNextFolderDialogForTesting(photos.string());
    QTest::keyClick(m_dialog.get(), Qt::Key_O, Qt::ControlModifier);
    ReviewWindow* list = m_preview->folderReview()->window();
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(list->count()->text(), QStringLiteral("2 / 2"), 60000);
    QCOMPARE(list->table()->item(1, ReviewWindow::kMarks)->text(), QStringLiteral("未找到人脸"));
    // A copy, so it keeps the proposed placements while the dialog changes the row.
    const ReviewRow proposed = list->review()->row(0);

    list->table()->setFocus();
    list->table()->selectRow(0);
    QTest::keyClick(list->table(), Qt::Key_Return);
    QCOMPARE(QString::fromStdString(m_dialog->ControlText(IDC_RESOURCE_NUMBER)),
             QStringLiteral("30"));
    QCOMPARE(QString::fromStdString(m_dialog->ControlText(IDC_SOURCE_PATH)),
             QString::fromStdString((photos / "face.bmp").string()));

    // The list's rows and the dialog's own search of the opened row share
    // one finder: the model is mapped once.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), 60000);
    QCOMPARE(MappingsOfFilesNamed(".landmarks"), 1);
    // Before the third click the dialog stands at kind 34, so the arrow key moves that kind; the
    // fourth click reaches kind 36.
    for (int i = 0; i < 4; ++i) {
      if (i == 2) QTest::keyClick(m_preview.get(), Qt::Key_Right);  // kind 34 one pixel right
      Button(IDC_NEXT_STEP)->click();
    }
    Button(IDC_SAVE)->click();
    QCOMPARE(list->table()->item(0, ReviewWindow::kState)->text(), QStringLiteral("✓ 已保存"));
    // Index 2 is kind 34, one pixel right of its proposal.
    QCOMPARE(list->review()->row(0).placements[2].x, proposed.placements[2].x + 1);

    // The dialog wrote what "save all" and batch write for the same placements.
    SaveJob job{0, photos / "face.bmp", 30, list->review()->row(0).placements, 160, 200};
    const fs::path again = fs::path(m_dir.path().toStdString()) / "again";
    // SaveOne returns something that tests true on failure, hence the negation.
    QVERIFY(!SaveOne(job, again));
    const fs::path out = fs::path(m_dir.path().toStdString()) / "BMPOUT";
    for (int kind = 32; kind <= 36; ++kind) {
      const std::string name = PortraitFileName(kind, 30);
      // Checked first, because two missing files would compare equal.
      QVERIFY(!Bytes(out / name).empty());
      QVERIFY2(Bytes(out / name) == Bytes(again / name), name.c_str());
    }
  }
};

QTEST_MAIN(FolderReviewTest)
#include "folder_review_test.moc"
