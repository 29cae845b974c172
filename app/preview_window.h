#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "app/preview_layout.h"
#include "dialog/preview_port.h"
#include "dialog/preview_renderer.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QGridLayout;
class QProgressBar;

namespace visage {

class CVisageDlg;
class DropOpener;
class FolderPathBox;
class FolderReviewLink;
class StatusLine;
class KindTile;
class MaskOverlay;

// The companion window "预览": the five kinds as their files will hold them,
// a way back to an earlier kind, the keyboard moves, recipes and where the
// last save went. It watches the dialog (events, not edits) and reaches the
// editing state through the editing handlers only.
class PreviewWindow : public QWidget, public PreviewPort {
 public:
  explicit PreviewWindow(CVisageDlg* dialog);
  ~PreviewWindow() override;

  KindTile* tile(int kindIndex) const { return m_tiles[kindIndex]; }
  // How the tiles are laid out now.
  const TileLayout& tileLayout() const { return m_layout; }
  QCheckBox* zoomAboutPointer() const { return m_zoomAboutPointer; }
  QCheckBox* showMask() const { return m_showMask; }
  QPushButton* openRecipeButton() const { return m_openRecipe; }
  QPushButton* autoPlaceButton() const { return m_autoPlace; }
  QCheckBox* autoPlaceOnChoice() const { return m_autoPlaceOnChoice; }
  QLabel* status() const;
  // Shown while a face search runs longer than half a second.
  QProgressBar* busyBar() const { return m_busyBar; }
  QPushButton* changePictureButton() const { return m_changePicture; }
  // "打开输出文件夹": BMPOUT in the desktop's file manager.
  QPushButton* openFolderButton() const { return m_openFolder; }
  // Where nothing could open the output folder: its path to copy (null when not shown).
  FolderPathBox* folderPathBox() const { return m_folderPathBox; }
  QLabel* savedFiles() const { return m_savedFiles; }
  QPushButton* openPhotoFolderButton() const { return m_openPhotoFolder; }
  FolderReviewLink* folderReview() const { return m_folderReview; }

  // Renders what is waiting and shows it (tests).
  void FinishRenderingForTesting();
  // Tests answer the next recipe dialog in advance; nothing cancels.
  void AnswerNextRecipeDialogForTesting(std::optional<std::string> path);
  // Where "打开输出文件夹" last asked the desktop to go (tests).
  const QString& lastOpenedFolder() const { return m_lastOpenedFolder; }
  // Tests stand in for the desktop's file manager: true when it opened the folder.
  void SetFolderOpenerForTesting(std::function<bool(const QString&)> opener) {
    m_folderOpener = std::move(opener);
  }

  // A picture (as if chosen, asking before abandoning a portrait in the
  // making), a recipe, or a folder for the review list: what the command
  // line names or a drop brings.
  void OpenPath(const QString& path);
  // "换一张图片…": the file dialog, then the abandon question.
  void ChangePicture();

  // Shows the window beside the dialog without taking the focus from it.
  void ShowBesideDialog();
  // Whether the window was open when the tool last ended (true at first).
  static bool OpenAtStart();

  // PreviewPort
  void SourceChanged(const SharedSource& source) override;
  void ShowSavedFiles(const std::vector<std::filesystem::path>& files,
                      const std::filesystem::path& recipe) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateTiles();
  QSize LabelSize() const;
  void LayOutTiles();
  void PlaceBesideDialog();
  static QMargins FrameMargins(const QWidget* window);
  QWidget* CreateControls();
  void ShowBusy(bool busy);
  void ScheduleRefresh();
  void Refresh();
  void ShowPlacements();
  void OnRendered(int kindIndex, const QImage& picture, std::uint64_t request);
  void GoToKind(int kindIndex);
  void OpenRecipe();
  void TakeProposals();
  void OpenFolder();
  void AddFrameMenuEntries(QMenu& menu);
  static void RememberOpen(bool open);

  CVisageDlg* m_dialog;
  QWidget* m_tileArea = nullptr;
  std::array<KindTile*, 5> m_tiles{};
  TileLayout m_layout;
  QCheckBox* m_zoomAboutPointer = nullptr;
  QCheckBox* m_showMask = nullptr;
  QPushButton* m_openRecipe = nullptr;
  QPushButton* m_autoPlace = nullptr;
  QCheckBox* m_autoPlaceOnChoice = nullptr;
  StatusLine* m_status = nullptr;
  QProgressBar* m_busyBar = nullptr;
  QPushButton* m_changePicture = nullptr;
  QPushButton* m_openFolder = nullptr;
  FolderPathBox* m_folderPathBox = nullptr;
  DropOpener* m_dropOpener = nullptr;
  std::function<bool(const QString&)> m_folderOpener;
  QPushButton* m_openPhotoFolder = nullptr;  // "打开文件夹…": a folder of photos to review
  QAction* m_openPhotoFolderAction = nullptr;
  FolderReviewLink* m_folderReview = nullptr;
  QLabel* m_savedFiles = nullptr;
  MaskOverlay* m_maskOverlay = nullptr;
  QString m_folder;
  QString m_lastOpenedFolder;
  std::deque<std::optional<std::string>> m_recipeAnswersForTesting;
  bool m_refreshPending = false;
  std::uint64_t m_firstCurrentRequest = 0;  // renders of older requests show another source
  bool m_placedBeside = false;
  bool m_awaitingFrame = false;
  PreviewRenderer m_renderer;  // last: its thread stops before the widgets go
};

}  // namespace visage
