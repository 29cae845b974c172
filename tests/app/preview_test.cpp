#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "../portrait/test_bmp.h"
#include "app/auto_placer.h"
#include "app/crop_view_widget.h"
#include "app/folder_path_box.h"
#include "app/kind_tile.h"
#include "app/preview_window.h"
#include "app/visage_dlg.h"
#include "dialog/control_ids.h"
#include "dialog/editing_state.h"
#include "dialog_fixture.h"
#include "modal_answers.h"
#include "portrait/portrait_kinds.h"

using namespace visage;
using namespace visage::testing;

// Receives what the desktop would be asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

class PreviewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CVisageDlg> m_dialog;
  std::unique_ptr<PreviewWindow> m_preview;
  QTemporaryDir m_dir;
  UrlCatcher m_urls;

  QPushButton* Button(int id) { return static_cast<QPushButton*>(m_dialog->Control(id)); }
  QLineEdit* Edit(int id) { return static_cast<QLineEdit*>(m_dialog->Control(id)); }
  // A 32-bit source whose left third is transparent black, with a gradient elsewhere.
  QString Source(int width, int height, const char* name = "source.bmp") {
    const QString path = m_dir.filePath(name);
    WriteFile(path.toStdString(), MakeBmp(width, height, 32, [&](int x, int y) {
                if (x < width / 3) return Bgra{0, 0, 0, 0};
                return Bgra{static_cast<uint8_t>(x * 255 / width),
                            static_cast<uint8_t>(y * 255 / height), 90,
                            static_cast<uint8_t>(y < height / 2 ? 255 : 160)};
              }));
    return path;
  }
  void SelectSource(const QString& path) {
    m_dialog->AnswerNextFileDialogForTesting(path.toStdString());
    Button(IDC_SELECT_SOURCE)->click();
  }
  void Drag(QPoint from, QPoint to) {
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::MouseButton button) {
      QMouseEvent event(type, at, m_dialog->mapToGlobal(at), button, held, Qt::NoModifier);
      QApplication::sendEvent(m_dialog.get(), &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::LeftButton);
  }
  void Wheel(QPoint client, int delta) {
    QWheelEvent event(client, m_dialog->mapToGlobal(client), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_dialog.get(), &event);
  }
  QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QByteArray Pixels(const QImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  }
  void ClickTile(int kindIndex) {
    QTest::mouseClick(m_preview->tile(kindIndex), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  }
  // Each kind placed at its own offsets and zoom, then saved as number 1.
  void PlaceAllAndSave() {
    for (int i = 0; i < 5; ++i) {
      Drag({200, 200}, {200 + 7 * i - 40, 200 - 5 * i});
      Wheel({200, 200}, i % 2 ? -120 : 120);
      if (i < 4) Button(IDC_NEXT_STEP)->click();
    }
    Button(IDC_SAVE)->click();
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Without an organisation Windows keeps no settings at all, and test mode
    // does not move them out of the registry: a name of their own, cleared.
    QCoreApplication::setOrganizationName(QStringLiteral("Visage tests"));
    QSettings().clear();
    QDesktopServices::setUrlHandler("file", &m_urls, "open");
  }
  void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }
  void init() {
    QDir(m_dir.filePath("BMPOUT")).removeRecursively();
    QVERIFY(OpenDialogIn(m_dir, m_dialog,
                         [this] { m_preview = std::make_unique<PreviewWindow>(m_dialog.get()); }));
    m_preview->ShowBesideDialog();
    m_preview->SetFolderOpenerForTesting([](const QString& folder) {
      return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
  }
  void cleanup() {
    m_preview.reset();
    CloseDialog(m_dialog);
  }

  void opensBesideWithoutTakingTheFocus() {
    QVERIFY(m_preview->isVisible());
    QCOMPARE(m_preview->windowTitle(), QString("预览"));
    const SideBySide placed =
        PlaceSideBySide(m_dialog->frameGeometry(), m_dialog->screen()->availableGeometry());
    QCOMPARE(placed.dialog, m_dialog->frameGeometry());
    // Wine reports a frame a pixel wider on each side than the one it
    // placed; elsewhere the frame is exactly where it was put.
#ifdef Q_OS_WIN
    constexpr int kSlack = 1;
#else
    constexpr int kSlack = 0;
#endif
    const QRect frame = m_preview->frameGeometry();
    const QRect& wanted = placed.preview;
    QVERIFY2(std::abs(frame.left() - wanted.left()) <= kSlack &&
                 std::abs(frame.top() - wanted.top()) <= kSlack &&
                 std::abs(frame.right() - wanted.right()) <= kSlack &&
                 std::abs(frame.bottom() - wanted.bottom()) <= kSlack,
             qPrintable(QString("frame %1,%2 %3x%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
    QTRY_COMPARE(m_dialog->focusWidget(), static_cast<QWidget*>(Button(IDC_SELECT_SOURCE)));
    QVERIFY(m_preview->testAttribute(Qt::WA_ShowWithoutActivating));
    m_preview->close();
    QVERIFY(!PreviewWindow::OpenAtStart());
    m_preview->ShowBesideDialog();
    QVERIFY(PreviewWindow::OpenAtStart());
  }

  void besideTheDialogWhereTheScreenAllows() {
    const QRect dialog(400, 100, 784, 720);
    const QRect wide(0, 0, 2560, 1400);
    SideBySide placed = PlaceSideBySide(dialog, wide);
    QCOMPARE(placed.dialog, dialog);
    QCOMPARE(placed.preview, QRect(1184, 0, 1250, 1400));
    // Little room on the right, more on the left.
    placed = PlaceSideBySide(dialog.translated(1200, 0), wide);
    QCOMPARE(placed.preview, QRect(350, 0, 1250, 1400));
    // Room on neither side of the centred dialog: it moves over, the preview
    // beside it, both on the screen, the preview as tall as the screen.
    placed = PlaceSideBySide(QRect(307, 14, 752, 740), QRect(0, 0, 1366, 768));
    QCOMPARE(placed.dialog, QRect(0, 14, 752, 740));
    QCOMPARE(placed.preview, QRect(752, 0, 614, 768));
    // On 1920 x 1080 too, so the preview has room for the 2x views.
    placed = PlaceSideBySide(QRect(568, 170, 784, 740), QRect(0, 0, 1920, 1080));
    QCOMPARE(placed.dialog, QRect(0, 170, 784, 740));
    QCOMPARE(placed.preview, QRect(784, 0, 1136, 1080));
    // Narrower than any two windows: the right half, over the dialog.
    placed = PlaceSideBySide(QRect(100, 0, 784, 720), QRect(0, 0, 1000, 768));
    QCOMPARE(placed.dialog, QRect(100, 0, 784, 720));
    QCOMPARE(placed.preview, QRect(500, 0, 500, 768));
  }

  void previewEqualsTheWrittenFiles() {
    SelectSource(Source(500, 420));
    m_preview->FinishRenderingForTesting();
    QVERIFY(m_preview->tile(0)->current());
    QVERIFY(!m_preview->tile(1)->current());
    QCOMPARE(m_preview->tile(2)->picture().size(), QSize(256, 128));
    PlaceAllAndSave();
    QCOMPARE(g_editing, 0);
    m_preview->FinishRenderingForTesting();
    for (int i = 0; i < 5; ++i) {
      const QString file =
          m_dir.filePath(QString("BMPOUT/%1_00001.bmp").arg(32 + i, 5, 10, QChar('0')));
      const QByteArray bytes = ReadAll(file);
      QVERIFY2(bytes.size() > 54, qPrintable(file));
      QCOMPARE(Pixels(m_preview->tile(i)->picture()), bytes.mid(54));
    }
    QVERIFY(m_preview->savedFiles()->text().contains(
        QDir::toNativeSeparators(m_dir.filePath("BMPOUT/00036_00001.bmp"))));
    QVERIFY(
        m_preview->savedFiles()->text().contains(QDir::toNativeSeparators("recipes/00001.json")));
    QVERIFY(m_preview->openFolderButton()->isEnabled());
    m_preview->openFolderButton()->click();
    QCOMPARE(m_urls.opened.size(), 1);
    QCOMPARE(QDir(m_urls.opened[0].toLocalFile()).canonicalPath(),
             QDir(m_dir.filePath("BMPOUT")).canonicalPath());
  }

  void theKindBeingPlacedFollowsTheDrag() {
    SelectSource(Source(500, 420));
    m_preview->FinishRenderingForTesting();
    const QImage before = m_preview->tile(0)->picture();
    Drag({200, 200}, {260, 230});
    m_preview->FinishRenderingForTesting();
    QVERIFY(m_preview->tile(0)->picture() != before);
    // Left of the picture is transparent in kind 32.
    QCOMPARE(qAlpha(m_preview->tile(0)->picture().pixel(10, 10)), 0);
  }

  void backAndForwardKeepTheStoredPlacements() {
    SelectSource(Source(300, 260));
    Drag({200, 200}, {170, 215});  // kind 32 at -30, 15
    Button(IDC_NEXT_STEP)->click();
    Drag({200, 200}, {210, 190});  // kind 33 at -20, 5
    Button(IDC_NEXT_STEP)->click();
    m_preview->FinishRenderingForTesting();
    ClickTile(0);
    QCOMPARE(g_step, 0);
    QCOMPARE(g_offsetX, -30);
    QCOMPARE(g_offsetY, 15);
    QCOMPARE(m_dialog->cropView()->geometry(), QRect(40, 80, 480, 480));
    QCOMPARE(Edit(IDC_KIND_CAPTION)->text(), QString::fromStdString(g_kindCaptions[0]));
    QVERIFY(Button(IDC_NEXT_STEP)->isEnabled());
    m_preview->FinishRenderingForTesting();
    QVERIFY(m_preview->tile(0)->current());
    ClickTile(4);  // never reached: nothing happens
    QCOMPARE(g_step, 0);
    ClickTile(1);
    QCOMPARE(g_step, 1);
    QCOMPARE(g_offsetX, -20);
    QCOMPARE(g_offsetY, 5);
    QCOMPARE(m_dialog->cropView()->geometry(), QRect(40, 80, 422, 600));
  }

  void keysMoveAndZoomThePicture() {
    SelectSource(Source(300, 260));
    QCOMPARE(m_dialog->focusWidget(), static_cast<QWidget*>(m_dialog->cropView()));
    QTest::keyClick(m_dialog->cropView(), Qt::Key_Right);
    QTest::keyClick(m_dialog->cropView(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(g_offsetX, 1);
    QCOMPARE(g_offsetY, 10);
    QTest::keyClick(m_dialog->cropView(), Qt::Key_Plus);
    QCOMPARE(g_scale, 1.03f);
    QCOMPARE(g_offsetX, -6);  // 240 - 239 * 1.03 = -6.17
    m_preview->FinishRenderingForTesting();
    QVERIFY(m_preview->tile(0)->picture().size() == QSize(256, 256));
  }

  // While a text field has the focus the keys are its own: the arrows move
  // its cursor, not the picture.
  void keysInTheNumberFieldLeaveThePictureAlone() {
    SelectSource(Source(300, 260));
    auto* number = Edit(IDC_RESOURCE_NUMBER);
    number->setEnabled(true);
    number->setText(QStringLiteral("12"));
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    number->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(number));
    number->setCursorPosition(2);
    QTest::keyClick(number, Qt::Key_Left);
    QTest::keyClick(number, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_preview.get(), Qt::Key_Right);
    QCOMPARE(g_offsetX, 0);
    QCOMPARE(g_offsetY, 0);
    QCOMPARE(number->cursorPosition(), 1);
  }

  void wheelAboutThePointerOnlyWhenAsked() {
    SelectSource(Source(300, 260));
    Wheel({140, 180}, 120);  // the Part's zoom: about the picture's corner
    QCOMPARE(g_offsetX, 0);
    m_preview->zoomAboutPointer()->setChecked(true);
    Wheel({140, 180}, 120);  // frame point 100,100 stays
    QCOMPARE(g_scale, 1.06f);
    QCOMPARE(g_offsetX, -3);  // 100 - 100 * 1.06 / 1.03 = -2.9
    QCOMPARE(g_offsetY, -3);
  }

  void maskOverlayShowsOverTheFrame() {
    SelectSource(Source(300, 260));
    m_preview->showMask()->setChecked(true);
    const QImage shot = m_dialog->cropView()->grab().toImage();
    // The mask of kind 32 fades out towards the frame's corners, and the
    // frame right of the 300-pixel picture is uncovered.
    QVERIFY(shot.pixel(479, 479) != qRgb(255, 255, 255));
    m_preview->showMask()->setChecked(false);
    QCOMPARE(m_dialog->cropView()->grab().toImage().pixel(470, 470), qRgb(255, 255, 255));
  }

  void recipeReopensFromTheButton() {
    SelectSource(Source(300, 260));
    PlaceAllAndSave();
    const QByteArray first = ReadAll(m_dir.filePath("BMPOUT/00034_00001.bmp"));
    m_preview->AnswerNextRecipeDialogForTesting(
        m_dir.filePath("BMPOUT/recipes/00001.json").toStdString());
    Edit(IDC_RESOURCE_NUMBER)->setText("5");
    m_preview->openRecipeButton()->click();
    QCOMPARE(g_editing, 1);
    QCOMPARE(Edit(IDC_RESOURCE_NUMBER)->text(), QString("1"));
    QCOMPARE(Edit(IDC_KIND_CAPTION)->text(), QString::fromStdString(g_kindCaptions[0]));
    QVERIFY(Button(IDC_NEXT_STEP)->isEnabled());
    ClickTile(4);
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    AnswerMessageBox(QMessageBox::Yes, nullptr);
    Button(IDC_SAVE)->click();
    QCOMPARE(ReadAll(m_dir.filePath("BMPOUT/00034_00001.bmp")), first);
  }

  // A recipe opened (here by its path, as a drop or the command line opens
  // it) can be saved at once: 保存 usable and focused, Enter or Ctrl+S saves.
  void aRecipeIsSavedAtOnceWithTheKeyboard() {
    SelectSource(Source(300, 260));
    PlaceAllAndSave();
    const QByteArray first = ReadAll(m_dir.filePath("BMPOUT/00034_00001.bmp"));
    QFile::remove(m_dir.filePath("BMPOUT/00034_00001.bmp"));
    m_preview->OpenPath(m_dir.filePath("BMPOUT/recipes/00001.json"));
    QCOMPARE(g_editing, 1);
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), Button(IDC_SAVE));
    AnswerMessageBox(QMessageBox::Yes, nullptr);  // the other four files are there
    QTest::keyClick(m_preview.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(g_editing, 0);
    QCOMPARE(ReadAll(m_dir.filePath("BMPOUT/00034_00001.bmp")), first);
    QVERIFY(!Button(IDC_SAVE)->isEnabled());
    QTest::keyClick(m_dialog.get(), Qt::Key_S,
                    Qt::ControlModifier);  // nothing to save: nothing asked
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // Long notes and the saved paths keep their fixed places: the buttons and
  // the tiles stay where they were clicked; a new portrait clears the paths.
  void buttonsAndTilesKeepTheirPlaces() {
    const auto places = [this] {
      return QList<QRect>{m_preview->autoPlaceButton()->geometry(),
                          m_preview->openFolderButton()->geometry(), m_preview->tile(1)->geometry(),
                          m_preview->tile(4)->geometry()};
    };
    QApplication::processEvents();
    const QList<QRect> before = places();
    SelectSource(Source(300, 260));
    PlaceAllAndSave();
    QVERIFY(!m_preview->savedFiles()->text().isEmpty());
    const QString notes = QStringLiteral("人脸 1/4\n第二行\n第三行\n第四行") + QString(300, 'x');
    m_dialog->autoPlacer().onStatus(notes);
    QApplication::processEvents();
    QCOMPARE(places(), before);
    QCOMPARE(m_preview->status()->toolTip(), notes);
    QVERIFY(m_preview->status()->text().startsWith(QStringLiteral("人脸 1/4\n第二行")));
    QVERIFY(!m_preview->status()->text().contains(QStringLiteral("第三行")));
    m_preview->OpenPath(Source(200, 200, "next.bmp"));
    QCOMPARE(g_editing, 1);
    QCOMPARE(m_preview->savedFiles()->text(), QString());
  }

  // Where nothing opens folders, the box says so and holds the path to copy.
  void outputFolderPathShownWhereNothingOpensIt() {
    SelectSource(Source(300, 260));
    PlaceAllAndSave();
    QString asked;
    m_preview->SetFolderOpenerForTesting([&asked](const QString& folder) {
      asked = folder;
      return false;
    });
    QCOMPARE(m_preview->openFolderButton()->text(), QStringLiteral("打开输出文件夹"));
    m_preview->openFolderButton()->click();
    QVERIFY(m_preview->folderPathBox() != nullptr);
    const QLineEdit* field = m_preview->folderPathBox()->pathField();
    QVERIFY(field->isReadOnly());
    QCOMPARE(QDir(QDir::fromNativeSeparators(field->text())).canonicalPath(),
             QDir(m_dir.filePath("BMPOUT")).canonicalPath());
    QCOMPARE(QDir(asked).canonicalPath(), QDir(m_dir.filePath("BMPOUT")).canonicalPath());
    m_preview->folderPathBox()->close();
    QTRY_VERIFY(m_preview->folderPathBox() == nullptr);
  }

  // A picture dropped on the dialog opens as if chosen; on a portrait in the
  // making it asks first, and 取消 keeps the portrait.
  void aDroppedPictureOpensAfterTheQuestion() {
    const QString first = Source(300, 260);
    const QString second = Source(200, 180, "second.bmp");
    const auto drop = [this](const QString& path, QWidget* on) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      const QPoint at(on->width() / 2, on->height() / 2);
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(on, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(on, &dropped);
      QVERIFY(dropped.isAccepted());
      QApplication::processEvents();
    };
    drop(first, m_dialog->Control(IDC_RESOURCE_NUMBER));  // a text field takes no path
    QCOMPARE(g_sourcePath, first.toStdString());
    QCOMPARE(g_editing, 1);
    Drag({200, 200}, {230, 210});
    SeenBox seen;
    AnswerMessageBox(QMessageBox::Cancel, &seen);
    drop(second, m_preview.get());
    QCOMPARE(g_sourcePath, first.toStdString());
    QCOMPARE(g_offsetX, 30);
    AnswerMessageBox(QMessageBox::Ok, nullptr);
    drop(second, m_preview.get());
    QCOMPARE(g_sourcePath, second.toStdString());
    QCOMPARE(g_offsetX, 0);
  }

  // "换一张图片…": the file dialog first; cancelling it asks nothing and
  // keeps the portrait; a chosen picture comes after the abandon question.
  void changePictureAsksAfterTheFileIsChosen() {
    const QString first = Source(300, 260);
    SelectSource(first);
    Drag({200, 200}, {230, 210});
    m_dialog->AnswerNextFileDialogForTesting(std::nullopt);
    m_preview->changePictureButton()->click();
    QCOMPARE(g_sourcePath, first.toStdString());
    QCOMPARE(g_offsetX, 30);
    const QString second = Source(200, 180, "second.bmp");
    m_dialog->AnswerNextFileDialogForTesting(second.toStdString());
    AnswerMessageBox(QMessageBox::Ok, nullptr);
    m_preview->changePictureButton()->click();
    QCOMPARE(g_sourcePath, second.toStdString());
    QCOMPARE(g_offsetX, 0);
    QCOMPARE(g_editing, 1);
  }

  // Ctrl+Z and Ctrl+Y in either window undo and redo a drag.
  void undoAndRedoFromEitherWindow() {
    SelectSource(Source(300, 260));
    Drag({200, 200}, {230, 210});
    QTest::keyClick(m_preview.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(g_offsetX, 0);
    QTest::keyClick(m_dialog.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(g_offsetX, 30);
    QTest::keyClick(m_dialog.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_preview.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(g_offsetX, 30);
    QCOMPARE(g_offsetY, 10);
  }

  // For a person to look at: VISAGE_SCREENSHOT=file.png under a real display.
  void screenshotWhilePlacingKind34() {
    const QString shot = qEnvironmentVariable("VISAGE_SCREENSHOT");
    if (shot.isEmpty()) QSKIP("VISAGE_SCREENSHOT not set");
    SelectSource(Source(700, 500));
    Drag({200, 200}, {300, 230});
    Button(IDC_NEXT_STEP)->click();
    Button(IDC_NEXT_STEP)->click();
    Drag({200, 200}, {100, 150});
    m_preview->showMask()->setChecked(true);
    m_preview->FinishRenderingForTesting();
    QTest::qWait(300);
    QVERIFY(m_dialog->screen()->grabWindow(0).save(shot));
  }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
