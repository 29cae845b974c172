/*
 * Drives the main dialog through its real controls and checks widget states, the shared editing
 * globals and the files written. Each test starts with a new dialog over fresh globals, and
 * answers to modal boxes have to be queued before the click that opens them, because that click
 * does not return until the box closes. Sources are generated bitmaps in a temporary folder, which
 * is also the current folder, so saves land in its BMPOUT. Saved portraits are checked by size,
 * and in one test byte for byte against what the command line program exports from the same
 * placements.
 */
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "../portrait/test_bmp.h"
#include "app/crop_view_widget.h"
#include "app/qt_translations.h"
#include "app/source_file_dialog.h"
#include "app/visage_dlg.h"
#include "dialog/control_ids.h"
#include "dialog/editing_state.h"
#include "dialog_fixture.h"
#include "modal_answers.h"
#include "portrait/portrait_kinds.h"

using namespace visage;
using namespace visage::testing;

class DialogTest : public QObject {
  Q_OBJECT

 private:
  // Made by init and released by cleanup, so a test may close it but need not destroy it.
  std::unique_ptr<CVisageDlg> m_dialog;
  // One folder for the whole run: files a test writes outside BMPOUT are still there for later
  // tests.
  QTemporaryDir m_dir;

  // The cast is unchecked, so the id must belong to a push button; Edit asks the same for line
  // edits.
  QPushButton* Button(int id) { return static_cast<QPushButton*>(m_dialog->Control(id)); }
  QLineEdit* Edit(int id) { return static_cast<QLineEdit*>(m_dialog->Control(id)); }
  // Each call overwrites the same source.bmp. The left half is opaque and the right half has alpha
  // 128, so the saved kinds have partial transparency to deal with.
  QString Source(int width, int height) {
    const QString path = m_dir.filePath("source.bmp");
    WriteFile(path.toStdString(), MakeBmp(width, height, 32, [&](int x, int y) {
                return Bgra{static_cast<uint8_t>(x * 255 / width),
                            static_cast<uint8_t>(y * 255 / height), 90,
                            static_cast<uint8_t>(x < width / 2 ? 255 : 128)};
              }));
    return path;
  }
  // Takes dialog coordinates, not frame coordinates. `button` is the one that changed and `held`
  // the ones down after the event, so a release passes NoButton as held. sendEvent delivers at
  // once, and the effect can be checked on the next line.
  void Mouse(QEvent::Type type, QPoint client, Qt::MouseButtons held,
             Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent event(type, client, m_dialog->mapToGlobal(client), button, held, Qt::NoModifier);
    QApplication::sendEvent(m_dialog.get(), &event);
  }
  // A delta of 120 is one notch of an ordinary wheel, turned away from the user.
  void Wheel(QPoint client, int delta) {
    QWheelEvent event(client, m_dialog->mapToGlobal(client), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_dialog.get(), &event);
  }
  // The path is handed over first, since the click runs the whole selection before it returns.
  void SelectSource(const QString& path) {
    m_dialog->AnswerNextFileDialogForTesting(path.toStdString());
    Button(IDC_SELECT_SOURCE)->click();
  }
  // A file that cannot be opened reads as empty, so two missing files compare equal; check that
  // one exists before comparing.
  QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private slots:
  void init() { QVERIFY(OpenDialogIn(m_dir, m_dialog)); }
  // The dialog goes before its output. BMPOUT is removed because portraits left in it would make
  // the next test's save ask about replacing them.
  void cleanup() {
    CloseDialog(m_dialog);
    QDir(m_dir.filePath("BMPOUT")).removeRecursively();
  }

  // Runs once, before the first init, so the translations are in place when the first dialog is
  // built.
  void initTestCase() { QVERIFY(InstallQtTranslations(*QCoreApplication::instance())); }

  // Whatever the system's language: the file dialog's type column and dates.
  void fileDialogSpeaksChinese() {
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QFileIconProvider icons;
    QCOMPARE(icons.type(QFileInfo(m_dir.path())), QStringLiteral("文件夹"));
    // The wording comes from the MIME database, which can differ between systems, so a single
    // character is looked for.
    const QString jpeg = QMimeDatabase().mimeTypeForName(QStringLiteral("image/jpeg")).comment();
    QVERIFY2(jpeg.contains(QStringLiteral("图")), qPrintable(jpeg));
  }

  void qtsOwnButtonsSpeakChinese() {
    // The box is never shown: the texts are set as soon as the buttons are made.
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("是(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QString("否(&N)"));
  }

  void replacingAnEarlierPortraitIsAskedFirst() {
    SelectSource(Source(120, 90));
    // There are five kinds, 32 to 36, so four steps lead from the first to the last, where saving
    // becomes possible.
    for (int i = 0; i < 4; ++i) Button(IDC_NEXT_STEP)->click();
    Edit(IDC_RESOURCE_NUMBER)->setText("1");
    QDir(m_dir.path()).mkpath("BMPOUT");
    // The name is the kind and the resource number, five digits each. One existing file of the
    // five is enough to bring up the question.
    QFile earlier(m_dir.filePath("BMPOUT/00035_00001.bmp"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    SeenBox seen;
    AnswerMessageBox(QMessageBox::No, &seen);
    Button(IDC_SAVE)->click();
    QVERIFY2(seen.text.contains("1") && seen.text.contains("替换"), qPrintable(seen.text));
    QVERIFY(seen.hasParent);
    // After the refusal the old file keeps its bytes and kind 32 has no file, so nothing was
    // written before the question was answered.
    QCOMPARE(ReadAll(m_dir.filePath("BMPOUT/00035_00001.bmp")), QByteArray("earlier"));
    QVERIFY(!QFile::exists(m_dir.filePath("BMPOUT/00032_00001.bmp")));
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    QVERIFY(!Button(IDC_CONTINUE)->isEnabled());
    // Retried, because the focus may only arrive once the event loop has run.
    QTRY_COMPARE(m_dialog->focusWidget(), static_cast<QWidget*>(Edit(IDC_RESOURCE_NUMBER)));

    AnswerMessageBox(QMessageBox::Yes, nullptr);
    Button(IDC_SAVE)->click();
    QCOMPARE(g_editing, 0);
    // 65590 is 54 header bytes plus 65536 pixel bytes, that is 16384 pixels of four bytes.
    QCOMPARE(QFileInfo(m_dir.filePath("BMPOUT/00035_00001.bmp")).size(), 65590);
    QVERIFY(QFile::exists(m_dir.filePath("BMPOUT/recipes/00001.json")));
  }

  void startUpState() {
    QCOMPARE(m_dialog->windowTitle(), QString("KoruHoshiro头像制作辅助工具 for PK   v1.3"));
    QVERIFY(Button(IDC_SELECT_SOURCE)->isEnabled());
    QVERIFY(!Button(IDC_NEXT_STEP)->isEnabled());
    QVERIFY(!Button(IDC_SAVE)->isEnabled());
    QVERIFY(!Button(IDC_CONTINUE)->isEnabled());
    QVERIFY(Button(IDC_SENSITIVITY_DOWN)->isEnabled());
    QVERIFY(Button(IDC_SENSITIVITY_UP)->isEnabled());
    QCOMPARE(Button(IDC_SELECT_SOURCE)->text(), QString("选择头像文件"));
    QCOMPARE(Button(IDC_NEXT_STEP)->text(), QString("下一步"));
    QCOMPARE(Button(IDC_SAVE)->text(), QString("保存"));
    QCOMPARE(Button(IDC_CONTINUE)->text(), QString("继续制作下一张"));
    QCOMPARE(Button(IDC_SENSITIVITY_DOWN)->text(), QString("滚轮灵敏-"));
    QCOMPARE(Button(IDC_SENSITIVITY_UP)->text(), QString("滚轮灵敏+"));
    // Collects all labels at any depth, so one added anywhere in the dialog fails the comparison.
    QStringList labels;
    for (const QLabel* label : m_dialog->findChildren<QLabel*>()) labels << label->text();
    QCOMPARE(labels, QStringList{"头像资源编号"});
    QCOMPARE(Edit(IDC_SENSITIVITY)->text(), QString("3"));
    QVERIFY(Edit(IDC_SOURCE_PATH)->text().isEmpty());
    QVERIFY(Edit(IDC_RESOURCE_NUMBER)->text().isEmpty());
    QVERIFY(Edit(IDC_KIND_CAPTION)->text().isEmpty());
    // Counts UTF-8 bytes, not characters; a Chinese character usually takes three.
    QCOMPARE(Edit(IDC_CREDIT_LINE)->text().toUtf8().size(), 42);
    for (int id : {IDC_SOURCE_PATH, IDC_SENSITIVITY, IDC_KIND_CAPTION, IDC_CREDIT_LINE})
      QVERIFY(Edit(id)->isReadOnly());
    QVERIFY(!Edit(IDC_RESOURCE_NUMBER)->isReadOnly());
    // The frame starts at 40,80 in the dialog. The mouse tests depend on it: dialog point 100,150
    // is frame point 60,70.
    QCOMPARE(m_dialog->cropView()->geometry(), QRect(40, 80, 480, 480));
    QTRY_COMPARE(m_dialog->focusWidget(), static_cast<QWidget*>(Button(IDC_SELECT_SOURCE)));
    // QDialog makes its push buttons auto-default unless told otherwise, and Enter in the number
    // field would then click one of them.
    for (int id : {IDC_SELECT_SOURCE, IDC_NEXT_STEP, IDC_SAVE, IDC_CONTINUE}) {
      QVERIFY(!Button(id)->isDefault());
      QVERIFY(!Button(id)->autoDefault());
    }
    // Equal minimum and maximum sizes are what make the dialog impossible to resize.
    QVERIFY(m_dialog->minimumSize() == m_dialog->maximumSize());
    QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(m_dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_dialog->windowIcon().availableSizes().size(), 5);
  }

  void tabOrderFollowsTheTemplate() {
    QWidget* expected[] = {Button(IDC_SELECT_SOURCE),    Edit(IDC_SOURCE_PATH),
                           Button(IDC_NEXT_STEP),        Button(IDC_SAVE),
                           Edit(IDC_RESOURCE_NUMBER),    Button(IDC_CONTINUE),
                           Button(IDC_SENSITIVITY_DOWN), Button(IDC_SENSITIVITY_UP)};
    QWidget* w = Button(IDC_SELECT_SOURCE);
    for (std::size_t i = 1; i < std::size(expected); ++i) {
      // The focus chain also holds widgets that Tab does not stop at, and these are skipped.
      // Disabled buttons still count, unlike with a real Tab press, so 下一步, 保存 and 继续制作下一张 are
      // checked although they are disabled at start.
      do w = w->nextInFocusChain();
      while (!(w->focusPolicy() & Qt::TabFocus));
      QCOMPARE(w, expected[i]);
    }
  }

  void escapeChangesNothingAndEnterClicksOnlyAFocusedButton() {
    Edit(IDC_RESOURCE_NUMBER)->setFocus();
    QTest::keyClick(Edit(IDC_RESOURCE_NUMBER), Qt::Key_Return);
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QTest::keyClick(Button(IDC_SENSITIVITY_UP), Qt::Key_Escape);
    QVERIFY(m_dialog->isVisible());
    // The result is 0 both before and after a rejection, so the visibility check above is the one
    // that proves Escape did not close the dialog.
    QCOMPARE(m_dialog->result(), 0);
    QCOMPARE(Edit(IDC_SENSITIVITY)->text(), QString("3"));

    Button(IDC_SENSITIVITY_UP)->setFocus();
    QTest::keyClick(Button(IDC_SENSITIVITY_UP), Qt::Key_Return);
    QCOMPARE(Edit(IDC_SENSITIVITY)->text(), QString("4"));
    Button(IDC_SENSITIVITY_DOWN)->setFocus();
    // Key_Enter is the keypad's key and Key_Return the main one; both must click. From 4, two
    // presses lead to 2.
    QTest::keyClick(Button(IDC_SENSITIVITY_DOWN), Qt::Key_Enter);
    QTest::keyClick(Button(IDC_SENSITIVITY_DOWN), Qt::Key_Enter);
    QCOMPARE(Edit(IDC_SENSITIVITY)->text(), QString("2"));
    QVERIFY(m_dialog->isVisible());
  }

  // A static control has no tab stop, and nothing lies over the frame.
  void cropViewIsNoTabStopAndNeverCovered() {
    QVERIFY(!(m_dialog->cropView()->focusPolicy() & Qt::TabFocus));
    SelectSource(Source(60, 40));
    // Choosing a source gives the frame the focus although Tab never reaches it, so the keys can
    // act on the picture at once.
    QCOMPARE(m_dialog->focusWidget(), static_cast<QWidget*>(m_dialog->cropView()));
    for (int kind = 0; kind < kKindCount; ++kind) {
      // Children are stacked in order: a later one lies over an earlier one.
      const QObjectList children = m_dialog->children();
      const qsizetype view = children.indexOf(m_dialog->cropView());
      const QRect frame = m_dialog->cropView()->geometry();
      for (qsizetype i = view + 1; i < children.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(children[i]);
        // Only visible child widgets can cover the frame; layouts, other objects and separate
        // windows are passed over.
        if (above == nullptr || above->isWindow() || !above->isVisible()) continue;
        QVERIFY2(!above->geometry().intersects(frame),
                 qPrintable(QString("kind %1 covered by %2 at %3,%4")
                                .arg(32 + kind)
                                .arg(above->metaObject()->className())
                                .arg(above->y())
                                .arg(above->geometry().bottom())));
      }
      // The frame changes its size from kind to kind, so the check is repeated after each step;
      // the last kind has no next one.
      if (kind < kKindCount - 1) Button(IDC_NEXT_STEP)->click();
    }
  }

  // The dialog opens where the last source was chosen; a name typed without
  // extension finds the file in either case of ".bmp".
  void fileDialogOpensInTheLastFolderAndFindsTypedNames() {
    QDir(m_dir.path()).mkpath("pictures");
    const QString refused = m_dir.filePath("pictures/sixteen.bmp");
    auto bytes = MakeBmp(4, 4, 24, [](int, int) { return Bgra{1, 2, 3, 255}; });
    // Byte 28 of a bitmap is the low byte of its bits per pixel: 14 bytes of file header, then
    // offset 14 of the info header. Writing 16 there makes a depth the dialog refuses.
    bytes[28] = 16;
    WriteFile(refused.toStdString(), bytes);
    AnswerMessageBox(QMessageBox::Ok, nullptr);
    SelectSource(refused);
    QString opened;
    AnswerNext<QFileDialog>([&](QFileDialog* dialog) {
      opened = dialog->directory().absolutePath();
      dialog->reject();
    });
    Button(IDC_SELECT_SOURCE)->click();
    // The folder is remembered even though the file chosen in it was refused.
    QCOMPARE(opened, QDir(m_dir.filePath("pictures")).absolutePath());

    WriteFile(m_dir.filePath("lower.bmp").toStdString(), bytes);
    WriteFile(m_dir.filePath("upper.BMP").toStdString(), bytes);
    for (const char* name : {"lower", "upper"}) {
      SourceFileDialog dialog;
      dialog.setDirectory(m_dir.path());
      dialog.selectFile(name);
      // Accepted without ever being shown: the typed name is completed inside accept, so no event
      // loop is needed.
      dialog.accept();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      const QString wanted = m_dir.filePath(name) + (name[0] == 'l' ? ".bmp" : ".BMP");
#ifdef Q_OS_WIN
      // Names on Windows are the file whatever their case; the typed spelling stays.
      const Qt::CaseSensitivity names = Qt::CaseInsensitive;
#else
      const Qt::CaseSensitivity names = Qt::CaseSensitive;
#endif
      const QString chosen = QFileInfo(dialog.selectedFiles().value(0)).absoluteFilePath();
      QVERIFY2(chosen.compare(QFileInfo(wanted).absoluteFilePath(), names) == 0,
               qPrintable(chosen));
    }
  }

  void resourceNumberTakesDigitsUpToItsWidth() {
    QLineEdit* number = Edit(IDC_RESOURCE_NUMBER);
    number->setFocus();
    // The letter, the minus sign and the trailing space are dropped, which leaves 12.
    QTest::keyClicks(number, "1a-2 ");
    QCOMPARE(number->text(), QString("12"));
    QTest::keyClicks(number, "34567890123456789");
    const QString typed = number->text();
    // All keys together would give 19 digits. How many fit depends on the font, so only bounds are
    // checked; the prefix check then shows that the surplus digits were refused and replaced none
    // of the earlier ones.
    QVERIFY2(typed.size() >= 3 && typed.size() < 19, qPrintable(typed));
    QVERIFY(QString("1234567890123456789").startsWith(typed));
    QVERIFY(number->fontMetrics().horizontalAdvance(typed) < number->width());
  }

  void sourceFileDialogOffersPicturesFirst() {
    QFileDialog dialog;
    SetUpSourceFileDialog(dialog);
    const QString pictures("数据文档(*.bmp *.png *.jpg *.jpeg *.webp *.heic *.heif *.avif)");
    QCOMPARE(dialog.nameFilters(), QStringList({pictures, "所有文件(*.*)"}));
    QCOMPARE(dialog.selectedNameFilter(), pictures);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.defaultSuffix(), QString("BMP"));
  }

  void cancelledFileDialogChangesOnlyTheFrameAndStep() {
    // Set by hand to a value other than 0, so that the reset by the cancelled dialog can be seen.
    g_step = 2;
    AnswerNext<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    Button(IDC_SELECT_SOURCE)->click();  // the real dialog, cancelled
    QCOMPARE(g_step, 0);
    QVERIFY(Button(IDC_SELECT_SOURCE)->isEnabled());
    QVERIFY(Edit(IDC_SOURCE_PATH)->text().isEmpty());
  }

  // Closing while a portrait is in the making asks the abandon question, in a
  // box modal to the dialog alone: 取消 keeps everything, 确定 ends.
  void closeBoxAsksWhilePlacing() {
    SelectSource(Source(60, 40));
    QTRY_VERIFY(Button(IDC_NEXT_STEP)->isEnabled());
    Button(IDC_NEXT_STEP)->click();
    // Starts with a value the check below rejects, so an answer that never ran cannot pass.
    Qt::WindowModality modality = Qt::NonModal;
    QString text;
    AnswerNext<QMessageBox>([&](QMessageBox* box) {
      modality = box->windowModality();
      text = box->windowTitle() + "|" + box->text();
      box->button(QMessageBox::Cancel)->click();
    });
    // close returns false when the dialog ignores the close event, as it does after 取消.
    QVERIFY(!m_dialog->close());
    QCOMPARE(text, QString("警告!|文件未编辑完成，确认放弃编辑吗?"));
    QCOMPARE(modality, Qt::WindowModal);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(g_step, 1);
    QCOMPARE(g_editing, 1);
    QVERIFY(Button(IDC_NEXT_STEP)->isEnabled());

    AnswerMessageBox(QMessageBox::Ok, nullptr);
    QVERIFY(m_dialog->close());
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), 0);
    QVERIFY(!QDir(m_dir.filePath("BMPOUT")).exists());
  }

  void closeBoxEndsAtOnceWithNothingInTheMaking() {
    // No answer is queued: a question here would leave close waiting inside the box.
    QVERIFY(m_dialog->close());
    QVERIFY(!m_dialog->isVisible());
  }

  // The next file dialog selects the picture after the last one in its
  // folder, by name as people sort them; none after the last.
  void fileDialogSelectsTheNextPicture() {
    QDir(m_dir.path()).mkpath("set/img5.bmp");  // a folder is no picture
    const auto bytes = MakeBmp(8, 8, 24, [](int, int) { return Bgra{1, 2, 3, 255}; });
    // The mixed case and the 10 tell the orders apart: plain text order would put img10 before
    // img2. notes.txt sorts last but matches no pattern, so nothing follows img10.png. The
    // contents do not matter to the search.
    for (const char* name : {"img1.bmp", "img2.jpg", "IMG3.BMP", "img10.png", "notes.txt"})
      WriteFile(m_dir.filePath(QString("set/") + name).toStdString(), bytes);
    const QString folder = QDir(m_dir.filePath("set")).absolutePath();
    const QStringList patterns{"*.bmp", "*.png", "*.jpg", "*.jpeg"};
    QCOMPARE(NextPictureAfter(folder + "/img1.bmp", patterns), folder + "/img2.jpg");
    QCOMPARE(NextPictureAfter(folder + "/img2.jpg", patterns), folder + "/IMG3.BMP");
    QCOMPARE(NextPictureAfter(folder + "/IMG3.BMP", patterns), folder + "/img10.png");
    QCOMPARE(NextPictureAfter(folder + "/img10.png", patterns), QString());

    SelectSource(folder + "/img1.bmp");
    QStringList selected;
    AnswerNext<QFileDialog>([&](QFileDialog* dialog) {
      selected = dialog->selectedFiles();
      dialog->reject();
    });
    // Called directly, because the select button is disabled once a source is open and a click on
    // it would do nothing.
    m_dialog->ChooseSourceFile();
    QCOMPARE(selected, QStringList{folder + "/img2.jpg"});
  }

  void refusedFileShowsTheApplicationsWarning() {
    const QString path = m_dir.filePath("sixteen.bmp");
    auto bytes = MakeBmp(4, 4, 24, [](int, int) { return Bgra{1, 2, 3, 255}; });
    bytes[28] = 16;
    WriteFile(path.toStdString(), bytes);
    SeenBox seen;
    AnswerMessageBox(QMessageBox::Ok, &seen);
    SelectSource(path);
    QCOMPARE(seen.text, QString("仅支持24位色和32位色的bmp图片！\n "));
    QCOMPARE(seen.title, QApplication::applicationName());
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(seen.hasParent);
    // The path stays visible after the refusal, and the select button remains usable for another
    // try.
    QCOMPARE(Edit(IDC_SOURCE_PATH)->text(), path);
    QVERIFY(Button(IDC_SELECT_SOURCE)->isEnabled());
  }

  void selectDragWheelNextAndSave() {
    SelectSource(Source(600, 400));
    QVERIFY(!Button(IDC_SELECT_SOURCE)->isEnabled());
    QCOMPARE(Edit(IDC_KIND_CAPTION)->text(), QString::fromStdString(g_kindCaptions[0]));
    QCOMPARE(m_dialog->focusWidget(), static_cast<QWidget*>(m_dialog->cropView()));
    // For a person to look at: VISAGE_SCREENSHOT=file.png under a real display.
    if (const QString shot = qEnvironmentVariable("VISAGE_SCREENSHOT"); !shot.isEmpty())
      QVERIFY(m_dialog->grab().save(shot));

    Mouse(QEvent::MouseMove, {100, 150}, Qt::NoButton);
    QCOMPARE(m_dialog->cursor().shape(), Qt::PointingHandCursor);
    Mouse(QEvent::MouseButtonPress, {100, 150}, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {130, 140}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {130, 140}, Qt::NoButton, Qt::LeftButton);
    // The picture moves by the drag's distance: 130 - 100 = 30 and 140 - 150 = -10.
    QCOMPARE(g_offsetX, 30);
    QCOMPARE(g_offsetY, -10);
    Mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton);
    QCOMPARE(m_dialog->cursor().shape(), Qt::ArrowCursor);

    Wheel({200, 200}, 120);
    QCOMPARE(g_scale, 1.03f);
    Wheel({10, 10}, 120);  // outside the frame
    QCOMPARE(g_scale, 1.03f);
    // The frame shows the picture from 30,-10: white left of it.
    const QImage frame = m_dialog->cropView()->frame();
    QCOMPARE(frame.size(), QSize(480, 480));
    QCOMPARE(frame.pixel(10, 100), qRgba(255, 255, 255, 255));
    QVERIFY(frame.pixel(100, 100) != qRgba(255, 255, 255, 255));

    for (int i = 0; i < 4; ++i) Button(IDC_NEXT_STEP)->click();
    QCOMPARE(m_dialog->cropView()->geometry(), QRect(40, 80, 288, 288));
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    // Kind 33 was never dragged, so its 30 shows that a placement carries over from kind 32 to the
    // next kind.
    QCOMPARE(g_kinds[1].savedX, 30);

    Button(IDC_SAVE)->click();
    // The number field was left empty; with no earlier portraits in BMPOUT the save fills in 1.
    QCOMPARE(Edit(IDC_RESOURCE_NUMBER)->text(), QString("1"));
    QVERIFY(!Button(IDC_SAVE)->isEnabled());
    QVERIFY(Button(IDC_CONTINUE)->isEnabled());
    QCOMPARE(g_editing, 0);
    for (int kind = 32; kind <= 36; ++kind)
      QVERIFY(QFile::exists(
          m_dir.filePath(QString("BMPOUT/%1_00001.bmp").arg(kind, 5, 10, QChar('0')))));

    // The command line makes the same five files from the same placements.
    QStringList args{"export", Source(600, 400), "--number", "1", "--out", m_dir.filePath("cli")};
    // Each argument reads kind:x,y,scale. Nine significant digits are enough to give back the same
    // float, so 1.03f goes out as 1.02999997; fewer could change the scale and with it the pixels.
    for (int i = 0; i < 5; ++i) {
      args << "--place"
           << QString("%1:%2,%3,%4")
                  .arg(32 + i)
                  .arg(g_kinds[i].savedX)
                  .arg(g_kinds[i].savedY)
                  .arg(double(g_kinds[i].savedScale), 0, 'g', 9);
    }
    QProcess cli;
    // Resolved against the test program's own folder, since the current folder is now the
    // temporary one.
    cli.start(QDir(QCoreApplication::applicationDirPath()).filePath(VISAGE_CLI_PATH), args);
    QVERIFY2(cli.waitForFinished(60000), qPrintable(cli.errorString()));
    QCOMPARE(cli.exitCode(), 0);
    for (int kind = 32; kind <= 36; ++kind) {
      const QString name = QString("%1_00001.bmp").arg(kind, 5, 10, QChar('0'));
      QCOMPARE(ReadAll(m_dir.filePath("cli/" + name)), ReadAll(m_dir.filePath("BMPOUT/" + name)));
    }
  }

  void failedSaveKeepsThePortraitAndSavesAgain() {
    SelectSource(Source(120, 90));
    for (int i = 0; i < 4; ++i) Button(IDC_NEXT_STEP)->click();
    QDir(m_dir.path()).mkpath("BMPOUT/00034_00007.bmp");  // a folder where a file must go
    Edit(IDC_RESOURCE_NUMBER)->setText("7");
    SeenBox seen;
    // Replace what stands there, then read the error.
    AnswerNext<QMessageBox>([&seen](QMessageBox* box) {
      // The second answer is queued only after this click. Queued together, both timers would wait
      // for a message box and the Ok one could catch the replace question.
      box->button(QMessageBox::Yes)->click();
      AnswerMessageBox(QMessageBox::Ok, &seen);
    });
    Button(IDC_SAVE)->click();
    QVERIFY2(seen.text.contains("00034_00007.bmp"), qPrintable(seen.text));
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    // A failed save leaves the portrait in the making, with its source image still loaded, so it
    // can be saved again without placing anything anew.
    QCOMPARE(g_editing, 1);
    QVERIFY(g_sourceImage != nullptr);

    // Continue, then Cancel at the abandon question: everything stays.
    AnswerMessageBox(QMessageBox::Cancel, nullptr);
    Button(IDC_CONTINUE)->click();
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    QVERIFY(Button(IDC_CONTINUE)->isEnabled());
    QVERIFY(!Button(IDC_SELECT_SOURCE)->isEnabled());
    QCOMPARE(g_editing, 1);

    QVERIFY(QDir(m_dir.filePath("BMPOUT/00034_00007.bmp")).removeRecursively());
    AnswerMessageBox(QMessageBox::Yes, nullptr);  // kinds 32 and 33 are there
    Button(IDC_SAVE)->click();
    QCOMPARE(g_editing, 0);
    // 131126 is 54 header bytes plus 256 * 128 pixels of four bytes.
    QCOMPARE(QFileInfo(m_dir.filePath("BMPOUT/00034_00007.bmp")).size(), 131126);
    const QStringList leftovers = QDir(m_dir.filePath("BMPOUT")).entryList(QDir::Files);
    // Just the five portraits, with no partial file from the failed attempt; the recipes folder is
    // not counted, as only files are listed.
    QCOMPARE(leftovers.size(), 5);
  }
};

// The moc include has to follow the class, because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
