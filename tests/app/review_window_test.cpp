/*
 * Drives a ReviewWindow through its table, buttons and keys, then checks the cells, the status
 * line and the files left on disk. Before each test init rebuilds the photo and output folders,
 * gives the window a fake search and a render that only counts, and waits until the four rows are
 * searched; they start out numbered 7 to 10. Answers to the window's questions are set before the
 * click that raises them. Saving and rendering may end after the click returns, so tests wait
 * before they look at the results.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <fstream>

#include "../portrait/test_bmp.h"
#include "app/review_window.h"
#include "portrait/saved_files.h"

using namespace visage;
using namespace visage::testing;

namespace {

// A face in the middle of the 40 x 30 picture, in every kind's frame.
FaceChoice Face(int x, int softKind = -1) {
  FaceChoice face;
  face.face = {10, 20, 20};
  // The x differs from face to face, so placements[i].x tells which face a row uses: 1 for a, 2
  // and 3 for c, 4 for d.
  for (int i = 0; i < kKindCount; ++i) face.placements[i] = {x, 0, 1.0f};
  // softKind is an index from 0, not a kind number: 3 stands for kind 35, as kinds start at 32.
  // The default -1 marks no kind.
  if (softKind >= 0) face.soft[softKind] = true;
  return face;
}

}  // namespace

// The review list driven as a person would, with a fake face search over four
// small pictures: a with one face, b with none, c with two, d soft in kind 35.
class ReviewWindowTest : public QObject {
  Q_OBJECT

 private:
  // Qt Test runs the tests on one object, so this folder lasts for the whole run and init has to
  // clear out what the previous test left.
  QTemporaryDir m_dir;
  std::filesystem::path m_photos, m_out;
  // Atomic so that the count stays right if the render callback runs on another thread.
  std::atomic<int> m_renders{0};
  std::unique_ptr<ReviewWindow> m_window;
  std::vector<std::size_t> m_opened;

  // item() gives null for a cell without an item, so the row must already be in the table.
  QString Cell(int row, int column) { return m_window->table()->item(row, column)->text(); }
  void Key(int key) { QTest::keyClick(m_window->table(), static_cast<Qt::Key>(key)); }

 private slots:
  void init() {
    m_photos = std::filesystem::path(m_dir.path().toStdString()) / "photos";
    m_out = std::filesystem::path(m_dir.path().toStdString()) / "BMPOUT";
    std::filesystem::remove_all(m_photos);
    std::filesystem::remove_all(m_out);
    std::filesystem::create_directories(m_photos);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
      WriteFile(m_photos / name, MakeBmp(40, 30, 24, [](int x, int y) {
                  return Bgra{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8),
                              70, 255};
                }));
    // The result depends on the file name alone; the pixels written above play no part. The 40 and
    // 30 repeat the size of those files, and b.bmp falls through with no faces.
    const auto search = [](const std::filesystem::path& path, KindCanvases*) {
      const std::string name = path.filename().string();
      PictureSearch found{"", {}, 40, 30};
      if (name == "a.bmp") {
        found.faces = {Face(1)};
        found.faces[0].enlarged[1] = true;  // the picture ends before kind 33's frame
      }
      if (name == "c.bmp") found.faces = {Face(2), Face(3)};
      if (name == "d.bmp") found.faces = {Face(4, 3)};
      return found;
    };
    // Counts the call and leaves the canvases untouched, so tests can check how often a render was
    // asked for but not what it drew.
    const auto render = [this](const std::filesystem::path&, const Placements&, KindCanvases&) {
      ++m_renders;
      return false;
    };
    m_window = std::make_unique<ReviewWindow>(search, render);
    m_opened.clear();
    // Zeroed before the folder is opened, so a later count covers the opening as well as the
    // test's own clicks.
    m_renders = 0;
    m_window->SetOpenRow(
        [this](std::size_t index, const ReviewRow&) { m_opened.push_back(index); });
    m_window->show();
    QVERIFY(m_window->OpenFolder(m_photos, 7, m_out));
    // Runs the event loop until the four results are in. If this fails, Qt Test does not run the
    // test function that follows.
    QTRY_COMPARE(m_window->count()->text(), QStringLiteral("4 / 4"));
  }

  // The window goes before the next init deletes the folders it has open, and while the members
  // its callbacks use still exist.
  void cleanup() { m_window.reset(); }

  void rowsShowWhatNeedsALook() {
    QCOMPARE(Cell(0, ReviewWindow::kName), QStringLiteral("a.bmp"));
    QCOMPARE(Cell(0, ReviewWindow::kNumber), QStringLiteral("7"));
    // Enlarged to cover is a quiet note, in the row and on the status line.
    QCOMPARE(Cell(0, ReviewWindow::kMarks), QStringLiteral("放大铺满：33"));
    // The 3 to check are b, c and d. Row a has text in its marks cell too, but being enlarged is
    // counted apart.
    QVERIFY(m_window->status()->text().endsWith(
        QStringLiteral("共 4 张：需要检查 3 张；放大铺满 1 张（照片在画框前结束，不算问题）")));
    QCOMPARE(Cell(1, ReviewWindow::kMarks), QStringLiteral("未找到人脸"));
    QCOMPARE(Cell(2, ReviewWindow::kMarks),
             QStringLiteral("人脸 1/2：另一张脸在 32,33,34,35,36 号画框里"));
    QCOMPARE(Cell(3, ReviewWindow::kMarks), QStringLiteral("发虚：35"));
    // Ticked after the rows came, and before: rows arriving are shown or not.
    m_window->onlyMarked()->click();
    // The first pass looks at rows already there when the box was ticked, the second at rows that
    // arrive while it stays ticked.
    for (const bool again : {false, true}) {
      if (again) {
        QVERIFY(m_window->OpenFolder(m_photos, 7, m_out));
        QTRY_COMPARE(m_window->count()->text(), QStringLiteral("4 / 4"));
      }
      QVERIFY(m_window->table()->isRowHidden(0));
      QVERIFY(!m_window->table()->isRowHidden(1));
      QVERIFY(!m_window->table()->isRowHidden(3));
    }
  }

  void aRepeatedNumberIsRefusedNamingBothRows() {
    // Rows hold 7, 8, 9 and 10, so 8 clashes with b. The message counts rows from 1, so indexes 1
    // and 3 become 2 and 4.
    m_window->table()->item(3, ReviewWindow::kNumber)->setText(QStringLiteral("8"));
    QCOMPARE(m_window->status()->text(),
             QStringLiteral("编号 8 已由第 2 行（b.bmp）使用，不能再给第 4 行（d.bmp）"));
    // The refused text is replaced by the number the row had before.
    QCOMPARE(Cell(3, ReviewWindow::kNumber), QStringLiteral("10"));
    m_window->table()->item(3, ReviewWindow::kNumber)->setText(QStringLiteral("20"));
    QCOMPARE(m_window->review()->row(3).number, 20);
    QCOMPARE(m_window->status()->text(), QString());
  }

  void enterOpensARowAndASaveMovesOn() {
    m_window->table()->setFocus();
    m_window->table()->selectRow(1);
    Key(Qt::Key_Return);
    QVERIFY(m_opened.empty());  // no face: nothing to open
    QVERIFY(m_window->status()->text().contains(QStringLiteral("未找到人脸")));
    Key(Qt::Key_Up);
    Key(Qt::Key_Return);
    // The braces make a list holding index 0, not an empty vector.
    QCOMPARE(m_opened, std::vector<std::size_t>{0});
    Placements placements = m_window->review()->row(0).placements;
    placements[2].x += 1;
    // Stands in for the editor reporting a save of row 0 under its number 7, with the third
    // placement moved from x 1 to x 2.
    m_window->RowSaved(0, 7, placements);
    QCOMPARE(Cell(0, ReviewWindow::kState), QStringLiteral("✓ 已保存"));
    QCOMPARE(m_window->table()->currentRow(), 2);  // past the row without a face
    QCOMPARE(m_window->review()->row(0).placements[2].x, 2);
  }

  void nextFaceTakesTheOtherFace() {
    m_window->table()->selectRow(2);
    m_window->nextFaceButton()->click();
    QCOMPARE(Cell(2, ReviewWindow::kMarks),
             QStringLiteral("人脸 2/2：另一张脸在 32,33,34,35,36 号画框里"));
    QCOMPARE(m_window->review()->row(2).placements[0].x, 3);
    m_window->WaitForTesting();
    // One render in all since the folder was opened: taking the other face asked for it, and
    // filling the rows asked for none.
    QCOMPARE(m_renders.load(), 1);
  }

  void saveAllAsksOnceThenWritesEveryRowWithAFace() {
    std::filesystem::create_directories(m_out);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // click. One file of one kind is enough to raise the question.
    std::ofstream(m_out / PortraitFileName(33, 10)) << "old";  // d's number
    m_window->AnswerReplaceQuestionForTesting(false);
    m_window->AnswerFreeOnlyQuestionForTesting(false);
    m_window->saveAllButton()->click();
    // Number 7 was free, yet it is not written either: refusing both questions stops the whole
    // save.
    QVERIFY(!std::filesystem::exists(m_out / PortraitFileName(32, 7)));
    QCOMPARE(m_window->status()->text(), QStringLiteral("没有保存任何头像"));
    m_window->AnswerReplaceQuestionForTesting(true);
    m_window->saveAllButton()->click();
    m_window->WaitForTesting();
    QTRY_COMPARE(Cell(3, ReviewWindow::kState), QStringLiteral("✓ 已保存"));
    for (const std::int32_t number : {7, 9, 10})
      for (int kind = 32; kind <= 36; ++kind)
        QVERIFY(std::filesystem::exists(m_out / PortraitFileName(kind, number)));
    // Row b keeps number 8 although it has no face, so the numbers written have a gap there.
    QVERIFY(!std::filesystem::exists(m_out / PortraitFileName(32, 8)));
    QVERIFY(std::filesystem::exists(RecipePath(m_out, 9)));
    QVERIFY(m_window->status()->text().contains(QStringLiteral("b.bmp（未找到人脸）")));
    std::ifstream manifest(m_out / "photos.tsv");
    int lines = 0;
    // Lines starting with '#' are not portraits; the three left are a, c and d.
    for (std::string line; std::getline(manifest, line);)
      if (!line.empty() && line[0] != '#') ++lines;
    QCOMPARE(lines, 3);
  }

  // 否 to replacing, 是 to saving the rest: the rows whose numbers are free
  // are written, the one whose number has files is left as it was.
  void saveAllAnsweredNoSavesOnlyTheFreeNumbers() {
    std::filesystem::create_directories(m_out);
    std::ofstream(m_out / PortraitFileName(33, 9)) << "old";  // c's number
    m_window->AnswerReplaceQuestionForTesting(false);
    m_window->AnswerFreeOnlyQuestionForTesting(true);
    m_window->saveAllButton()->click();
    m_window->WaitForTesting();
    QTRY_COMPARE(Cell(3, ReviewWindow::kState), QStringLiteral("✓ 已保存"));
    QVERIFY(std::filesystem::exists(m_out / PortraitFileName(32, 7)));
    QVERIFY(std::filesystem::exists(m_out / PortraitFileName(32, 10)));
    // Kind 32 of number 9 did not exist, but one taken kind holds back all five files of that
    // number.
    QVERIFY(!std::filesystem::exists(m_out / PortraitFileName(32, 9)));
    QCOMPARE(Cell(2, ReviewWindow::kState), QString());
    std::ifstream old(m_out / PortraitFileName(33, 9));
    std::string kept;
    std::getline(old, kept);
    QCOMPARE(kept, std::string("old"));
  }

  // Opened again with files of 7 to 12 in BMPOUT, the rows count on from 13,
  // above the number asked for; a higher number asked for is taken.
  void rowsAreNumberedAfterTheFilesAlreadyThere() {
    std::filesystem::create_directories(m_out);
    // A single file numbered 12 moves the start: the request for 7 gives 13 to 16.
    std::ofstream(m_out / PortraitFileName(34, 12)) << "x";
    QVERIFY(m_window->OpenFolder(m_photos, 7, m_out));
    // Read without waiting, so the numbers must be in place when OpenFolder returns, before the
    // searches are done.
    QCOMPARE(Cell(0, ReviewWindow::kNumber), QStringLiteral("13"));
    QCOMPARE(Cell(3, ReviewWindow::kNumber), QStringLiteral("16"));
    QCOMPARE(m_window->review()->row(0).marks & kMarkFilesExist, 0u);
    QVERIFY(m_window->OpenFolder(m_photos, 40, m_out));
    QCOMPARE(Cell(0, ReviewWindow::kNumber), QStringLiteral("40"));
    QTRY_COMPARE(m_window->count()->text(), QStringLiteral("4 / 4"));
  }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, below the
// class.
QTEST_MAIN(ReviewWindowTest)
#include "review_window_test.moc"
