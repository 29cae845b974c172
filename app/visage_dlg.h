#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <deque>
#include <map>
#include <memory>

#include "app/start_folder.h"
#include "dialog/dialog_port.h"

class QAction;
class QLineEdit;
class QPushButton;

namespace visage {

class AutoPlacer;
class CropViewWidget;
class EditCommands;
class SearchBusy;
class PictureKeys;
class ProposalService;

// The main dialog: builds its controls from the template, forwards clicks,
// mouse and wheel to the editing handlers, and is the window they talk to.
class CVisageDlg : public QDialog, public DialogPort {
 public:
  explicit CVisageDlg(QWidget* parent = nullptr);
  ~CVisageDlg() override;

  QWidget* Control(int id) const;
  CropViewWidget* cropView() const { return m_cropView; }
  // Placements proposed from the face of the source on show.
  ProposalService& proposals() const { return *m_proposals; }
  // "自动放置", however it is pressed.
  AutoPlacer& autoPlacer() const { return *m_autoPlacer; }
  // "自动放置" with its shortcut, for the frame's menus and buttons.
  QAction* takeProposalsAction() const { return m_takeProposals; }
  // The arrow and zoom keys, for this dialog and the windows added to them.
  PictureKeys& pictureKeys() const { return *m_pictureKeys; }
  // Ctrl+S, Ctrl+Z and redo, for this dialog and the windows added to them.
  EditCommands& editCommands() const { return *m_editCommands; }
  // Whether the face search has been running for a while.
  SearchBusy& searchBusy() const { return *m_searchBusy; }

  // One of the dialog's boxes (a question, a message, the file dialog) waits
  // for its answer: the handler that opened it is not done yet, so nothing
  // else may touch the portrait until then.
  bool AnswerPending() const { return m_openBoxes > 0; }

  // Tests answer the next file dialogs in advance, in order; a path chooses
  // it, nothing cancels.
  void AnswerNextFileDialogForTesting(std::optional<std::string> path);

  // DialogPort
  void EnableControl(int id, bool enabled) override;
  void SetControlText(int id, const std::string& text) override;
  std::string ControlText(int id) override;
  void SetFocus(int id) override;
  void MoveCropView(int left, int top, int width, int height) override;
  Rect CropViewClientRect() override;
  Rect CropViewScreenRect() override;
  void ShowCropFrame(const raster::Bitmap& frame) override;
  void ClearCropView() override;
  void SetCursor(CursorShape shape) override;
  bool AskOkCancel(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowMessage(MessageBoxKind kind, const std::string& text,
                   const std::string& caption) override;
  std::optional<std::string> ChooseSourceFile() override;
  PreviewPort* Preview() override { return m_preview; }
  void SourceChanged(const SharedSource& source) override;

  // The companion window the handlers also tell about sources and saves; it
  // is told the current source at once.
  void SetPreview(PreviewPort* preview);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void OnInitDialog();
  void CreateControls();
  void ConnectButtons();
  // Runs `box` modal to the dialog alone, the preview staying live.
  int RunBox(QDialog& box);

  std::map<int, QWidget*> m_controls;
  std::deque<std::optional<std::string>> m_fileAnswersForTesting;
  CropViewWidget* m_cropView = nullptr;
  std::unique_ptr<ProposalService> m_proposals;
  std::unique_ptr<AutoPlacer> m_autoPlacer;
  QAction* m_takeProposals = nullptr;
  PictureKeys* m_pictureKeys = nullptr;
  std::unique_ptr<EditCommands> m_editCommands;
  SearchBusy* m_searchBusy = nullptr;
  CursorShape m_cursor = CursorShape::kArrow;
  void ApplyCursor();
  QString m_lastSource;  // the file dialog opens beside it; empty: in m_firstFolder
  const QString m_firstFolder = FirstSourceFolder();  // empty: the current folder
  QIcon m_appIcon;
  bool m_initialised = false;
  int m_openBoxes = 0;
  PreviewPort* m_preview = nullptr;
};

}  // namespace visage
