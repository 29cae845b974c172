#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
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

namespace visage {

class CVisageDlg;
class FolderReviewLink;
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
  QLabel* status() const { return m_status; }
  QPushButton* openFolderButton() const { return m_openFolder; }
  QLabel* savedFiles() const { return m_savedFiles; }
  QPushButton* openPhotoFolderButton() const { return m_openPhotoFolder; }
  FolderReviewLink* folderReview() const { return m_folderReview; }

  // Renders what is waiting and shows it (tests).
  void FinishRenderingForTesting();
  // Tests answer the next recipe dialog in advance; nothing cancels.
  void AnswerNextRecipeDialogForTesting(std::optional<std::string> path);
  // Where "打开文件夹" last asked the desktop to go (tests).
  const QString& lastOpenedFolder() const { return m_lastOpenedFolder; }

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
  QLabel* m_status = nullptr;
  QPushButton* m_openFolder = nullptr;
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
