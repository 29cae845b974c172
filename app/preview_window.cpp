/*
 * Shows the kinds as they would be saved and offers the controls that open, place and review
 * pictures. Changes in the dialog or here lead to ScheduleRefresh, which gathers them into one
 * Refresh; that updates the texts and asks the renderer for pictures, which come back as queued
 * calls to OnRendered. Request numbers keep results of an earlier source off the tiles. Commands
 * that change the portrait go through the dialog's handlers and are refused while the dialog waits
 * for an answer. The constructor wires all this to an existing dialog, and the destructor takes
 * its hooks in the dialog's placer out again.
 */
#include "app/preview_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#include "app/auto_placer.h"
#include "app/crop_view_widget.h"
#include "app/dialog_input_filter.h"
#include "app/drop_opener.h"
#include "app/edit_commands.h"
#include "app/folder_opener.h"
#include "app/folder_path_box.h"
#include "app/folder_review_link.h"
#include "app/kind_tile.h"
#include "app/mask_overlay.h"
#include "app/picture_keys.h"
#include "app/preview_layout.h"
#include "app/proposal_service.h"
#include "app/search_busy.h"
#include "app/status_line.h"
#include "app/visage_dlg.h"
#include "dialog/companion_handlers.h"
#include "dialog/current_source.h"
#include "dialog/handlers.h"
#include "imaging/masks.h"
#include "portrait/output_folder.h"
#include "portrait/portrait_kinds.h"
#include "portrait/recipe.h"

namespace visage {
namespace {

const char kOpenSetting[] = "preview/open";
const char kAutoPlaceSetting[] = "preview/autoPlaceOnChoice";
// Lines of "已保存：": the five files and the recipe.
constexpr int kSavedLines = 7;
constexpr int kStatusLines = 2;

QImage ToImage(const raster::Bitmap& canvas) {
  // ARGB32 is blue, green, red, alpha in memory on little-endian machines.
  QImage image(canvas.width(), canvas.height(), QImage::Format_ARGB32);
  // A row copies stride() bytes, so the canvas's stride must not exceed the image's line of four
  // bytes a pixel.
  for (int y = 0; y < canvas.height(); ++y)
    std::memcpy(image.scanLine(y), canvas.pixels() + y * canvas.stride(), canvas.stride());
  return image;
}

// Three short lines, so the tiles of the small kinds can stay narrow.
QString PlacementText(int kindIndex, const Placement& p) {
  return QStringLiteral("%1 号\nX %2  Y %3\n缩放 %4")
      .arg(kFirstKindNumber + kindIndex)
      .arg(p.x)
      .arg(p.y)
      .arg(QString::fromStdString(ScaleText(p.scale)));
}

}  // namespace

PreviewWindow::PreviewWindow(CVisageDlg* dialog)
    : QWidget(nullptr, Qt::Window),
      m_dialog(dialog),
      m_renderer([this](int kindIndex, const raster::Bitmap& canvas, std::uint64_t request) {
        // The pixels are copied before the call is queued, so it doesn't depend on the canvas once
        // this callback returns. Queuing runs OnRendered from the event loop in the window's own
        // thread, and Qt drops the call if the window is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, kindIndex, request, image = ToImage(canvas)] {
              OnRendered(kindIndex, image, request);
            },
            Qt::QueuedConnection);
      }) {
  setWindowTitle(QStringLiteral("预览"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFont(dialog->font());
  m_folderReview = new FolderReviewLink(dialog, this);
  // Ctrl+O in the dialog and here alike; the frame's menu shows the same entry.
  m_openPhotoFolderAction = new QAction(QStringLiteral("打开文件夹…"), dialog);
  m_openPhotoFolderAction->setShortcut(QKeySequence::Open);
  connect(m_openPhotoFolderAction, &QAction::triggered, this,
          [this] { m_folderReview->ChooseFolder(this); });
  // One action serves both windows: added to each, its shortcut works in whichever is active. The
  // dialog is its parent, while the connection ends with this window.
  dialog->addAction(m_openPhotoFolderAction);
  addAction(m_openPhotoFolderAction);
  auto* layout = new QVBoxLayout(this);
  m_tileArea = new QWidget(this);
  // The tiles are positioned by hand, without a Qt layout, so the area may shrink below their
  // size; its resize events, caught by the filter, lay them out again.
  m_tileArea->setMinimumSize(1, 1);
  m_tileArea->installEventFilter(this);
  CreateTiles();
  layout->addWidget(m_tileArea, 1);
  layout->addWidget(CreateControls());
  // A child of the crop view, so it is drawn above that view and in its coordinates.
  m_maskOverlay = new MaskOverlay(dialog->cropView());
  m_maskOverlay->hide();
  // The second callback reads a check box that CreateControls has made, so this comes after it.
  new DialogInputFilter(
      dialog,
      {[this] { ScheduleRefresh(); }, [this] { return m_zoomAboutPointer->isChecked(); },
       [this](QMenu& menu) { AddFrameMenuEntries(menu); }},
      this);
  dialog->SetPreview(this);
  dialog->pictureKeys().AddWindow(this);
  dialog->editCommands().AddTo(*this);
  m_folderOpener = OpenFolderOnDesktop;
  m_dropOpener = new DropOpener([this](const QString& path) { OpenPath(path); }, this);
  m_dropOpener->AddWindow(dialog);
  m_dropOpener->AddWindow(this);
  m_folderReview->SetWindowSetup([this](QWidget& list) {
    list.addAction(m_openPhotoFolderAction);
    m_dropOpener->AddWindow(&list);
  });
  dialog->searchBusy().AddListener([this](bool busy) { ShowBusy(busy); });
  ShowPlacements();
}

// The placer's callbacks capture this window; they are emptied so that a placer outliving it has
// nothing to call here. With the dialog gone there is nothing to detach from.
PreviewWindow::~PreviewWindow() {
  if (!m_dialog) return;
  m_dialog->SetPreview(nullptr);
  m_dialog->autoPlacer().onStatus = nullptr;
  m_dialog->autoPlacer().onTaken = nullptr;
}

void PreviewWindow::CreateTiles() {
  for (int i = 0; i < kKindCount; ++i) {
    // The index given to the tile is the one it hands back on a click and its place in m_tiles.
    m_tiles[i] = new KindTile(i, m_tileArea);
    m_tiles[i]->onClicked = [this](int kindIndex) { GoToKind(kindIndex); };
  }
}

// The text above a picture at its widest: the longest lines PlacementText makes.
// Measured as painted, Chinese glyphs from the fallback face included.
QSize PreviewWindow::LabelSize() const {
  // Offsets of five digits; a zoom of as many digits as a float needs to read back.
  const QString widest = PlacementText(kKindCount - 1, {-88888, -88888, 0.012345678f});
  // The box is far larger than the text, so the lines break where PlacementText puts newlines and
  // nowhere else.
  const QRect box = QFontMetrics(font()).boundingRect(QRect(0, 0, 4000, 4000),
                                                      Qt::AlignLeft | Qt::AlignTop, widest);
  return box.size() + QSize(2, 2);
}

// The tiles fill the area without scroll bars, scaled down where it is small.
void PreviewWindow::LayOutTiles() {
  const QSize label = LabelSize();
  const QSize area = m_tileArea->size();
  m_layout = FitTiles(area, label);
  // Centred across and kept at the top: tiles 900 wide in an area of 1000 start at 50. If they are
  // wider than the area the origin is negative and they stick out equally on both sides.
  const QPoint origin((area.width() - m_layout.size.width()) / 2, 0);
  for (int i = 0; i < kKindCount; ++i) {
    m_tiles[i]->setGeometry(m_layout.tiles[i].translated(origin));
    m_tiles[i]->SetDisplay(m_layout.pictures[i], m_layout.enlarged, label.height());
  }
}

// Builds the controls below the tiles and connects them. It needs m_dialog with its placer, and
// sets the widget members that the constructor's later steps and Refresh use. Connections come
// after the widgets exist and have their initial state.
QWidget* PreviewWindow::CreateControls() {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  auto* placing = new QHBoxLayout;
  m_autoPlace = new QPushButton(QStringLiteral("自动放置"), box);
  m_autoPlace->setToolTip(
      m_dialog->takeProposalsAction()->shortcut().toString(QKeySequence::NativeText));
  m_autoPlaceOnChoice = new QCheckBox(QStringLiteral("选好图片后自动放置"), box);
  m_autoPlaceOnChoice->setChecked(QSettings().value(kAutoPlaceSetting, false).toBool());
  // The toggled signal isn't connected yet, so restoring the box doesn't write the setting back,
  // and the placer must be told here.
  m_dialog->autoPlacer().SetAutomatic(m_autoPlaceOnChoice->isChecked());
  // Busy without a known end; its place is kept while hidden, so nothing moves.
  m_busyBar = new QProgressBar(box);
  m_busyBar->setRange(0, 0);
  m_busyBar->setTextVisible(false);
  m_busyBar->setFixedWidth(80);
  m_busyBar->setAccessibleName(QStringLiteral("正在寻找人脸"));
  QSizePolicy kept = m_busyBar->sizePolicy();
  kept.setRetainSizeWhenHidden(true);
  m_busyBar->setSizePolicy(kept);
  m_busyBar->hide();
  placing->addWidget(m_autoPlace);
  placing->addWidget(m_busyBar);
  placing->addWidget(m_autoPlaceOnChoice);
  placing->addStretch(1);
  layout->addLayout(placing);
  // Fixed heights below the buttons: notes and saved paths never move them
  // or the tiles.
  m_status = new StatusLine(kStatusLines, box);
  m_status->setAccessibleName(QStringLiteral("状态"));
  layout->addWidget(m_status);
  auto* options = new QHBoxLayout;
  m_zoomAboutPointer = new QCheckBox(QStringLiteral("以指针为中心缩放"), box);
  m_showMask = new QCheckBox(QStringLiteral("显示蒙版"), box);
  options->addWidget(m_zoomAboutPointer);
  options->addWidget(m_showMask);
  options->addStretch(1);
  layout->addLayout(options);
  // Where pictures come from; rows narrow enough for the preview beside the
  // dialog on the smallest screen.
  auto* sources = new QHBoxLayout;
  m_changePicture = new QPushButton(QStringLiteral("换一张图片…"), box);
  m_openRecipe = new QPushButton(QStringLiteral("打开配方…"), box);
  m_openPhotoFolder = new QPushButton(QStringLiteral("打开文件夹…"), box);
  m_openPhotoFolder->setToolTip(
      QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText));
  sources->addWidget(m_changePicture);
  sources->addWidget(m_openRecipe);
  sources->addWidget(m_openPhotoFolder);
  sources->addStretch(1);
  layout->addLayout(sources);
  auto* saved = new QHBoxLayout;
  m_savedFiles = new QLabel(box);
  m_savedFiles->setAccessibleName(QStringLiteral("已保存的文件"));
  m_savedFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_savedFiles->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // An ignored width keeps a long path from widening the window; the fixed height holds all the
  // lines, for example 17 * 7 + 4 = 123 pixels at a line spacing of 17.
  m_savedFiles->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  m_savedFiles->setFixedHeight(m_savedFiles->fontMetrics().lineSpacing() * kSavedLines + 4);
  m_openFolder = new QPushButton(QStringLiteral("打开输出文件夹"), box);
  // Stays off until ShowSavedFiles has a folder to open.
  m_openFolder->setEnabled(false);
  saved->addWidget(m_savedFiles, 1);
  saved->addWidget(m_openFolder, 0, Qt::AlignTop);
  layout->addLayout(saved);
  for (QWidget* w : std::initializer_list<QWidget*>{m_zoomAboutPointer, m_showMask, m_openRecipe,
                                                    m_changePicture, m_openPhotoFolder, m_autoPlace,
                                                    m_autoPlaceOnChoice, m_openFolder})
    w->setFocusPolicy(Qt::NoFocus);  // the keys belong to the picture
  connect(m_showMask, &QCheckBox::toggled, this, [this](bool on) {
    // The overlay isn't in a layout and doesn't follow the crop view by itself, so it is fitted
    // before it shows; Refresh fits it again while it is visible.
    m_maskOverlay->setGeometry(m_dialog->cropView()->rect());
    m_maskOverlay->setVisible(on);
  });
  connect(m_openRecipe, &QPushButton::clicked, this, [this] { OpenRecipe(); });
  connect(m_changePicture, &QPushButton::clicked, this, [this] { ChangePicture(); });
  connect(m_openPhotoFolder, &QPushButton::clicked, this,
          [this] { m_folderReview->ChooseFolder(this); });
  connect(m_autoPlace, &QPushButton::clicked, this, [this] { TakeProposals(); });
  connect(m_autoPlaceOnChoice, &QCheckBox::toggled, this, [this](bool on) {
    QSettings().setValue(kAutoPlaceSetting, on);
    m_dialog->autoPlacer().SetAutomatic(on);
  });
  AutoPlacer& placer = m_dialog->autoPlacer();
  // Both callbacks capture this window and are cleared in the destructor.
  placer.onStatus = [this](const QString& text) { m_status->SetFullText(text); };
  placer.onTaken = [this] { ScheduleRefresh(); };
  // Ctrl+F here too.
  addAction(m_dialog->takeProposalsAction());
  connect(m_openFolder, &QPushButton::clicked, this, [this] { OpenFolder(); });
  return box;
}

QLabel* PreviewWindow::status() const { return m_status; }

void PreviewWindow::ShowBusy(bool busy) {
  m_busyBar->setVisible(busy);
  if (busy)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
}

// With no stored choice the preview opens.
bool PreviewWindow::OpenAtStart() { return QSettings().value(kOpenSetting, true).toBool(); }

void PreviewWindow::RememberOpen(bool open) { QSettings().setValue(kOpenSetting, open); }

void PreviewWindow::ShowBesideDialog() {
  // The window is placed on the first showing; later ones leave it where the user has put it. The
  // second flag makes event() place it once more when its frame is known.
  if (!m_placedBeside) {
    m_placedBeside = true;
    m_awaitingFrame = true;
    PlaceBesideDialog();
  }
  show();
  RememberOpen(true);
}

void PreviewWindow::PlaceBesideDialog() {
  const QScreen* screen = m_dialog->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
  // The window manager frames both windows alike; until it has framed one,
  // the frames are unknown and taken as none.
  const QMargins margins = FrameMargins(isVisible() ? static_cast<QWidget*>(this) : m_dialog);
  const QRect frame = m_dialog->geometry().marginsAdded(margins);
  const SideBySide placed = PlaceSideBySide(frame, area);
  // QWidget::move takes the frame's corner, while setGeometry takes the inner rectangle, so the
  // margins come off for the preview alone. With a title bar of 30 pixels, a frame at top 0 gives
  // an inner top of 30.
  if (placed.dialog.topLeft() != frame.topLeft()) m_dialog->move(placed.dialog.topLeft());
  setGeometry(placed.preview.marginsRemoved(margins));
}

QMargins PreviewWindow::FrameMargins(const QWidget* window) {
  return FrameMarginsOf(window->frameGeometry(), window->geometry());
}

// Placed again once the window manager has framed the window (no event says
// so; the first event after it does), so frame and all fit the screen.
bool PreviewWindow::event(QEvent* event) {
  if (m_awaitingFrame && isVisible() && !FrameMargins(this).isNull()) {
    // Cleared first, so the repeat happens once. The timer lets the current event finish before
    // the windows move.
    m_awaitingFrame = false;
    QTimer::singleShot(0, this, [this] { PlaceBesideDialog(); });
  }
  return QWidget::event(event);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  // Closing by hand is kept for the next start; the dialog's end is not a close.
  if (m_dialog && m_dialog->isVisible()) RememberOpen(false);
  QWidget::closeEvent(event);
}

void PreviewWindow::ScheduleRefresh() {
  // Several changes in one pass of the event loop cause one refresh, which runs after the current
  // handler and so reads the final placements.
  if (m_refreshPending) return;
  m_refreshPending = true;
  QTimer::singleShot(0, this, [this] { Refresh(); });
}

void PreviewWindow::ShowPlacements() {
  const Placements placements = PreviewPlacements();
  for (int i = 0; i < kKindCount; ++i) {
    m_tiles[i]->SetPlacementText(PlacementText(i, placements[i]));
    m_tiles[i]->SetCurrent(PortraitInMaking() && i == CurrentKindIndex());
    // The current kind is left out, as there is no need to go to it.
    m_tiles[i]->SetReachable(CanGoToKind(i) && i != CurrentKindIndex());
  }
}

// The kind being placed at once; during a drag only it, the others once the
// button is up.
void PreviewWindow::Refresh() {
  // Cleared before the work, so that a change coming later schedules a refresh of its own.
  m_refreshPending = false;
  m_autoPlace->setEnabled(PortraitInMaking());
  ShowPlacements();
  if (m_maskOverlay->isVisible()) {
    m_maskOverlay->setGeometry(m_dialog->cropView()->rect());
    m_maskOverlay->update();
  }
  // Without a source the texts above are still brought up to date, but nothing is rendered and the
  // tiles keep their pictures.
  if (!CurrentSource()) return;
  const int step = CurrentKindIndex();
  // One bit for each kind: a drag at index 2 asks for 1 << 2 = 4, while all five are (1 << 5) - 1
  // = 31.
  const unsigned kinds = DragInProgress() ? 1u << step : (1u << kKindCount) - 1;
  m_renderer.Request(KindsInUse(), MasksInUse(), PreviewPlacements(), kinds, step);
}

void PreviewWindow::OnRendered(int kindIndex, const QImage& picture, std::uint64_t request) {
  if (request < m_firstCurrentRequest) return;  // rendered from the source before
  m_tiles[kindIndex]->SetPicture(picture);
}

// The order matters: a pending refresh makes its requests, the renderer finishes them, and then
// the queued OnRendered calls are delivered without waiting for the event loop.
void PreviewWindow::FinishRenderingForTesting() {
  if (m_refreshPending) Refresh();
  m_renderer.WaitIdle();
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void PreviewWindow::SourceChanged(const SharedSource& source) {
  // Renders of the source before are dropped; those of a released one stay on show.
  if (source) {
    // Taken before the new source's first request. If it is 8, a result numbered 7 that is still
    // queued gets dropped and number 8 is shown.
    m_firstCurrentRequest = m_renderer.NextRequestNumber();
    // A new portrait: what was saved before is no longer what is made.
    m_savedFiles->clear();
  }
  // The renderer gets the source before the scheduled refresh can ask for pictures of it.
  m_renderer.SetSource(source);
  ScheduleRefresh();
}

void PreviewWindow::ShowSavedFiles(const std::vector<std::filesystem::path>& files,
                                   const std::filesystem::path& recipe) {
  // The last placements as saved, before the source goes.
  Refresh();
  // Rendering must end while the source is still there. The results may arrive later and are still
  // shown, because a released source doesn't raise m_firstCurrentRequest.
  m_renderer.WaitIdle();
  // Paths as the system writes them: on Windows they are joined with both
  // slashes, and a person reads and copies them with backslashes.
  const auto shown = [](const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path.string()));
  };
  QStringList lines{QStringLiteral("已保存：")};
  for (const auto& file : files) lines << shown(file);
  if (!recipe.empty()) {
    // With an error code a failure doesn't throw.
    std::error_code error;
    lines << QStringLiteral("配方：") + shown(std::filesystem::absolute(recipe, error));
  }
  m_savedFiles->setText(lines.join('\n'));
  // The folder comes from the first file alone; with no files it is empty and the button goes off.
  m_folder = files.empty() ? QString() : QString::fromStdString(files[0].parent_path().string());
  m_openFolder->setEnabled(!m_folder.isEmpty());
  m_folderReview->PortraitSaved();
}

void PreviewWindow::OpenFolder() {
  m_lastOpenedFolder = m_folder;
  // True means the folder was opened. Otherwise a box shows its path, made absolute because the
  // saved one may be relative to the current folder.
  if (m_folderOpener(m_folder)) return;
  if (m_folderPathBox) m_folderPathBox->close();
  m_folderPathBox = new FolderPathBox(QFileInfo(m_folder).absoluteFilePath(), this);
  connect(m_folderPathBox, &QObject::destroyed, this, [this] { m_folderPathBox = nullptr; });
  m_folderPathBox->show();
}

// Sorts a path by what it is: a folder goes to the review list, a file ending in json in either
// case, such as a.JSON, is opened as a recipe, and any other file as a picture. For a file the
// dialog then comes to the front.
void PreviewWindow::OpenPath(const QString& path) {
  if (m_dialog->AnswerPending()) return;
  const QFileInfo info(path);
  if (info.isDir()) {
    m_folderReview->OpenFolder(path.toStdString());
    return;
  }
  const std::string file = info.absoluteFilePath().toStdString();
  if (info.suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0)
    OnOpenRecipe(*m_dialog, file);
  else
    OnOpenPicture(*m_dialog, file);
  ScheduleRefresh();
  m_dialog->raise();
  m_dialog->activateWindow();
}

void PreviewWindow::ChangePicture() {
  if (m_dialog->AnswerPending()) return;
  OnChangePicture(*m_dialog);
  ScheduleRefresh();
}

void PreviewWindow::GoToKind(int kindIndex) {
  if (m_dialog->AnswerPending()) return;
  OnGoToKind(*m_dialog, kindIndex);
  ScheduleRefresh();
}

void PreviewWindow::AnswerNextRecipeDialogForTesting(std::optional<std::string> path) {
  // Answers are used in the order they were added; an empty one stands for a cancelled dialog.
  m_recipeAnswersForTesting.push_back(std::move(path));
}

// Takes the path from a queued test answer if there is one, else from a file dialog, and hands it
// to the dialog's handler. Cancelling leaves everything as it was.
void PreviewWindow::OpenRecipe() {
  if (m_dialog->AnswerPending()) return;
  std::optional<std::string> path;
  if (!m_recipeAnswersForTesting.empty()) {
    path = m_recipeAnswersForTesting.front();
    m_recipeAnswersForTesting.pop_front();
  } else {
    QFileDialog dialog(this, QStringLiteral("打开配方"));
    dialog.setWindowModality(Qt::WindowModal);  // the main dialog stays live
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("配方(*.json)"), QStringLiteral("所有文件(*.*)")});
    // Relative to the current folder; if it doesn't exist, the dialog starts in its default place.
    const QString recipes = QString::fromUtf8(kOutputFolderName) + QStringLiteral("/recipes");
    if (QDir(recipes).exists()) dialog.setDirectory(recipes);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      path = dialog.selectedFiles().first().toStdString();
  }
  // Asked again, because exec() runs an event loop in which the main dialog may have begun to wait
  // for an answer.
  if (!path || m_dialog->AnswerPending()) return;
  OnOpenRecipe(*m_dialog, *path);
  ScheduleRefresh();
}

void PreviewWindow::TakeProposals() { m_dialog->autoPlacer().Press(); }

// The first three entries are created for this menu and go with it; the last is the shared action,
// which belongs to the dialog and outlives the menu.
void PreviewWindow::AddFrameMenuEntries(QMenu& menu) {
  menu.addAction(QStringLiteral("显示预览窗口"), this, [this] {
    ShowBesideDialog();
    raise();
  });
  menu.addAction(QStringLiteral("换一张图片…"), this, [this] { ChangePicture(); });
  menu.addAction(QStringLiteral("打开配方…"), this, [this] { OpenRecipe(); });
  menu.addAction(m_openPhotoFolderAction);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning false below lets the tile area handle its resize as usual.
  if (watched == m_tileArea && event->type() == QEvent::Resize) LayOutTiles();
  return false;
}

}  // namespace visage
