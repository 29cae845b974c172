#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "../placing/face_pictures.h"
#include "../portrait/test_bmp.h"
#include "app/auto_placer.h"
#include "app/crop_view_widget.h"
#include "app/kind_tile.h"
#include "app/preview_window.h"
#include "app/proposal_service.h"
#include "app/visage_dlg.h"
#include "dialog/companion_handlers.h"
#include "dialog/control_ids.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/taken_proposals.h"
#include "dialog_fixture.h"
#include "modal_answers.h"
#include "portrait/recipe.h"
#include "process_probe.h"

using namespace visage;
using namespace visage::testing;

// The model loads on a thread of its own, and machines running tests are busy.
constexpr int kProposalWait = 120000;

class ProposalTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CVisageDlg> m_dialog;
  QTemporaryDir m_dir;

  QPushButton* Button(int id) { return static_cast<QPushButton*>(m_dialog->Control(id)); }
  void SelectSourceAbandoning(const QString& path) {
    AnswerMessageBox(QMessageBox::Ok, nullptr);
    m_dialog->AnswerNextFileDialogForTesting(path.toStdString());
    OnContinue(*m_dialog);
  }
  void SelectSource(const QString& path) {
    m_dialog->AnswerNextFileDialogForTesting(path.toStdString());
    Button(IDC_SELECT_SOURCE)->click();
  }
  // A recipe of the 120 x 90 wall, number 5, every kind at the frame's corner.
  QString WallRecipe() {
    Recipe recipe;
    recipe.source = Wall().toStdString();
    recipe.sourceWidth = 120;
    recipe.sourceHeight = 90;
    recipe.number = 5;
    const QString path = m_dir.filePath("wall.json");
    if (const auto failure = WriteRecipe(recipe, path.toStdString()))
      qWarning() << failure->reason.c_str();
    return path;
  }
  QString Wall() {
    const QString path = m_dir.filePath("wall.bmp");
    WriteFile(path.toStdString(), MakeBmp(120, 90, 24, [](int x, int y) {
                return Bgra{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y), 90, 255};
              }));
    return path;
  }

 private slots:
  void init() { QVERIFY(OpenDialogIn(m_dir, m_dialog)); }
  void cleanup() { CloseDialog(m_dialog); }

  // First of the tests, before any other has made the process's finder: the
  // window maps the landmark model when a picture first needs faces, not
  // when it opens.
  void modelIsMappedWhenAPictureFirstNeedsIt() {
    const auto modelMapped = [] { return MappingsOfFilesNamed(".landmarks") > 0; };
    QTest::qWait(200);
    QVERIFY(!modelMapped());
    SelectSource(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    QVERIFY(modelMapped());
  }

  // Ctrl+F pressed at once waits for the search, then places all five and
  // leaves the dialog at its last step; what it says goes to the status line.
  void shortcutPlacesAllFiveWhenTheSearchIsDone() {
    SelectSource(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    QCOMPARE(g_offsetX, 0);
    AutoPlacer& placer = m_dialog->autoPlacer();
    QTest::keyClick(m_dialog.get(), Qt::Key_F, Qt::ControlModifier);
    if (!m_dialog->proposals().ProposalsReady()) {
      QVERIFY(placer.waiting());
      QCOMPARE(placer.status(), QStringLiteral("正在寻找人脸…"));
      QCOMPARE(g_step, 0);
    }
    // The search may take long on a busy machine; once it is done, the
    // waiting press is taken at once.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    QTRY_VERIFY_WITH_TIMEOUT(g_proposalsTaken, 2000);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    const placing::Proposal proposal = *m_dialog->proposals().ReadyProposal();
    QCOMPARE(g_step, 4);
    for (int i = 0; i < 5; ++i) QCOMPARE(g_kinds[i].savedX, proposal.kinds[i].placement.x);
    QCOMPARE(g_offsetX, proposal.kinds[4].placement.x);
    QCOMPARE(g_scale, proposal.kinds[4].placement.scale);
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    QVERIFY(!Button(IDC_NEXT_STEP)->isEnabled());
    // The small picture is enlarged for every kind: the notes say why, by kind.
    QVERIFY2(placer.status().contains(QStringLiteral("32 号：图片")), qPrintable(placer.status()));
    QVERIFY(!placer.status().contains(QStringLiteral("太小")));
  }

  // A second press on a picture with one face takes it again, and says nothing of faces.
  void pressingAgainWithOneFaceKeepsIt() {
    SelectSource(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    m_dialog->autoPlacer().Press();
    g_offsetX = g_liveX = 7;
    m_dialog->autoPlacer().Press();
    QCOMPARE(g_offsetX, m_dialog->proposals().ReadyProposal()->kinds[4].placement.x);
    QVERIFY(!m_dialog->autoPlacer().status().contains(QStringLiteral("人脸 ")));
  }

  // A kind placed by hand while the search runs keeps its placement when the
  // proposals arrive: the others take theirs, the frame stays on it, the
  // status line says so, and Ctrl+Z puts back what was there before.
  void aKindPlacedDuringTheSearchIsKept() {
    m_dialog->autoPlacer().SetAutomatic(true);
    SelectSource(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    OnMoveBy(*m_dialog, 5, 3);  // before the proposals can be delivered
    QTRY_VERIFY_WITH_TIMEOUT(g_proposalsTaken, kProposalWait);
    const placing::Proposal proposal = *m_dialog->proposals().ReadyProposal();
    QCOMPARE(g_step, 0);
    QCOMPARE(g_kinds[0].savedX, 5);
    QCOMPARE(g_kinds[0].savedY, 3);
    QCOMPARE(g_offsetX, 5);
    for (int i = 1; i < 5; ++i) QCOMPARE(g_kinds[i].savedX, proposal.kinds[i].placement.x);
    QVERIFY(Button(IDC_SAVE)->isEnabled());
    const QString status = m_dialog->autoPlacer().status();
    QVERIFY2(status.contains(QStringLiteral("32 号保持你的放置")), qPrintable(status));
    QTest::keyClick(m_dialog.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!g_proposalsTaken);
    QCOMPARE(g_offsetX, 5);
    QCOMPARE(g_furthestStep, 0);
    QVERIFY(!Button(IDC_SAVE)->isEnabled());
  }

  // With "选好图片后自动放置", choosing is enough.
  void automaticallyOnceChosen() {
    m_dialog->autoPlacer().SetAutomatic(true);
    SelectSource(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    QTRY_VERIFY_WITH_TIMEOUT(g_proposalsTaken, kProposalWait);
    QCOMPARE(g_step, 4);
    QVERIFY(Button(IDC_SAVE)->isEnabled());

    // A recipe of the same picture keeps its own placements.
    Recipe recipe;
    recipe.source = VISAGE_PLACING_FIXTURES "/astronaut_face.bmp";
    recipe.sourceWidth = 160;
    recipe.sourceHeight = 200;
    recipe.number = 6;
    for (Placement& placement : recipe.placements) placement = {-3, -4, 1.25f};
    const QString path = m_dir.filePath("face.json");
    QVERIFY(!WriteRecipe(recipe, path.toStdString()));
    PreviewWindow preview(m_dialog.get());
    m_dialog->autoPlacer().SetAutomatic(true);   // as the box says, whatever was kept
    AnswerMessageBox(QMessageBox::Ok, nullptr);  // abandon the portrait in the making
    preview.AnswerNextRecipeDialogForTesting(path.toStdString());
    preview.openRecipeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    QCoreApplication::processEvents();
    QVERIFY(!g_proposalsTaken);
    QCOMPARE(g_kinds[1].savedX, -3);
    QCOMPARE(g_offsetX, -3);
  }

  // The face search is background work: its thread runs niced, the window's
  // own thread does not.
  void faceSearchThreadRunsNiced() {
    QTRY_VERIFY_WITH_TIMEOUT(ThreadNiceValues().contains(10), 10000);
    QVERIFY(ThreadNiceValues().contains(0));
  }

  // Whatever made the source current, the search is for it: a recipe opened
  // first starts one, and a recipe opened after a picture forgets the
  // picture's proposals at once.
  void aRecipeMakesItsSourceTheOneSearched() {
    PreviewWindow preview(m_dialog.get());
    preview.AnswerNextRecipeDialogForTesting(WallRecipe().toStdString());
    preview.openRecipeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    QVERIFY(m_dialog->proposals().ReadyFaces()->empty());

    SelectSourceAbandoning(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    QVERIFY(m_dialog->proposals().ReadyProposal() != nullptr);

    AnswerMessageBox(QMessageBox::Ok, nullptr);  // abandon the face's portrait
    preview.AnswerNextRecipeDialogForTesting(WallRecipe().toStdString());
    preview.openRecipeButton()->click();
    QVERIFY(!m_dialog->proposals().ProposalsReady());
    QTest::keyClick(m_dialog.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(g_offsetX, 0);  // the face's placements are not the wall's
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    QVERIFY(m_dialog->proposals().ReadyFaces()->empty());
    QCOMPARE(m_dialog->autoPlacer().status(), QStringLiteral("未找到人脸"));
    QCOMPARE(g_offsetX, 0);
  }

  // Several faces: each press takes the next by confidence, and says which.
  void pressingAgainTakesTheNextFace() {
    const Picture two = TwoFaces(LoadPicture(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    const QString path = m_dir.filePath("two.bmp");
    WriteFile(path.toStdString(), MakeBmp(two.width, two.height, 24, [&two](int x, int y) {
                const std::uint8_t* p = two.At(x, y);
                return Bgra{p[0], p[1], p[2], 255};
              }));
    SelectSource(path);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    const std::vector<placing::Proposal> faces = *m_dialog->proposals().ReadyFaces();
    QCOMPARE(faces.size(), std::size_t{2});
    AutoPlacer& placer = m_dialog->autoPlacer();
    for (const int face : {0, 1, 0}) {
      placer.Press();
      QCOMPARE(g_offsetX, faces[face].kinds[4].placement.x);
      QCOMPARE(g_kinds[0].savedX, faces[face].kinds[0].placement.x);
      QVERIFY2(placer.status().startsWith(QStringLiteral("人脸 %1/2").arg(face + 1)),
               qPrintable(placer.status()));
    }
    QVERIFY(faces[1].kinds[0].placement.x < faces[0].kinds[0].placement.x);
  }

  void noFaceSaysSoAndChangesNothing() {
    SelectSource(Wall());
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    g_offsetX = g_liveX = 7;
    QTest::keyClick(m_dialog.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(m_dialog->autoPlacer().status(), QStringLiteral("未找到人脸"));
    QCOMPARE(g_offsetX, 7);
    Button(IDC_NEXT_STEP)->click();
    QCOMPARE(g_offsetX, 7);  // the placement carries over as before
  }

  // The face fixture with a helmet's rim (a dark band across the brows),
  // which only the careful search finds, or upside down.
  QString FaceVariant(const char* name, bool helmet, bool upsideDown) {
    const Picture face = LoadPicture(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp");
    const QString path = m_dir.filePath(name);
    WriteFile(path.toStdString(), MakeBmp(face.width, face.height, 24, [&](int x, int y) {
                if (helmet && y >= 60 && y < 74) return Bgra{30, 30, 30, 255};
                const std::uint8_t* p =
                    upsideDown ? face.At(face.width - 1 - x, face.height - 1 - y) : face.At(x, y);
                return Bgra{p[0], p[1], p[2], 255};
              }));
    return path;
  }

  // Ctrl+F on a face only the careful search finds: the status line says so
  // while it runs, then all five are placed with the note that says where
  // the face came from.
  void carefulSearchIsShownThenPlaces() {
    SelectSource(FaceVariant("helmet.bmp", true, false));
    AutoPlacer& placer = m_dialog->autoPlacer();
    QTest::keyClick(m_dialog.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(placer.status(), QStringLiteral("正在仔细寻找人脸…"), kProposalWait);
    QTRY_VERIFY_WITH_TIMEOUT(g_proposalsTaken, kProposalWait);
    QCOMPARE(g_step, 4);
    QVERIFY(m_dialog->proposals().ReadyProposal()->face.careful);
    QVERIFY2(placer.status().contains(QStringLiteral("人脸是仔细寻找才找到的")),
             qPrintable(placer.status()));
  }

  void upsideDownFaceSaysItsCause() {
    SelectSource(FaceVariant("turned.bmp", false, true));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    g_offsetX = g_liveX = 7;
    QTest::keyClick(m_dialog.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_dialog->autoPlacer().status(), QStringLiteral("人脸是倒着的，请先把图片转正"));
    QCOMPARE(g_offsetX, 7);
  }

  // Opens the frame's menu, triggers its first entry and gives back every
  // entry as "text|shortcut".
  QStringList UseFrameMenu() {
    QStringList entries;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll.stop();
      for (QAction* action : menu->actions())
        if (!action->isSeparator()) entries << action->text() + "|" + action->shortcut().toString();
      QAction* first = menu->actions().value(0);
      if (first && first->isEnabled()) first->trigger();
      menu->close();
    });
    poll.start();
    const QPoint inside = m_dialog->cropView()->geometry().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, m_dialog->mapToGlobal(inside));
    QApplication::sendEvent(m_dialog.get(), &event);
    return entries;
  }

  void frameMenuOffersTheCommandWithItsShortcut() {
    SelectSource(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    QCOMPARE(UseFrameMenu(), QStringList{QStringLiteral("自动放置|Ctrl+F")});
    QCOMPARE(g_offsetX, m_dialog->proposals().ReadyProposal()->kinds[4].placement.x);
  }

  void previewWindowButtonAndItsFrameMenuTakeTheProposals() {
    PreviewWindow preview(m_dialog.get());
    UseFrameMenu();  // nothing to take yet: the entry is disabled while the menu is open
    SelectSource(QStringLiteral(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp"));
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->proposals().ProposalsReady(), kProposalWait);
    const placing::Proposal proposal = *m_dialog->proposals().ReadyProposal();
    const auto first = proposal.kinds[4].placement;

    // The shortcut is live again after that menu.
    g_offsetX = g_liveX = 3;
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTest::keyClick(m_dialog.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(g_offsetX, first.x);
    // Every tile shows its own kind's proposal, not the kind in the frame's,
    // though none was clicked.
    for (int i = 0; i < 5; ++i) {
      const auto& want = proposal.kinds[i].placement;
      const QString text = QStringLiteral("X %1  Y %2").arg(want.x).arg(want.y);
      QTRY_VERIFY2_WITH_TIMEOUT(preview.tile(i)->placementText().contains(text),
                                qPrintable(preview.tile(i)->placementText() + " / " + text), 2000);
    }

    g_offsetX = g_liveX = 3;
    preview.FinishRenderingForTesting();
    QVERIFY(preview.autoPlaceButton()->isEnabled());
    preview.autoPlaceButton()->click();
    QCOMPARE(g_offsetX, first.x);
    QCOMPARE(g_offsetY, first.y);
    QCOMPARE(g_scale, first.scale);

    // With the preview beside it, the frame's menu still leads with the command.
    g_offsetX = g_liveX = 3;
    const QStringList entries = UseFrameMenu();
    QCOMPARE(entries.value(0), QStringLiteral("自动放置|Ctrl+F"));
    QVERIFY(entries.contains(QStringLiteral("打开配方…|")));
    QCOMPARE(g_offsetX, first.x);
  }
};

QTEST_MAIN(ProposalTest)
#include "proposal_test.moc"
