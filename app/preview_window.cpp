#include "app/preview_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#include "app/crop_view_widget.h"
#include "app/kind_tile.h"
#include "app/mask_overlay.h"
#include "app/proposal_service.h"
#include "app/visage_dlg.h"
#include "editing/companion_handlers.h"
#include "editing/current_source.h"
#include "editing/portrait_kinds.h"
#include "editing/recipe.h"
#include "imaging/masks.h"

namespace visage {
namespace {

const char kOpenSetting[] = "preview/open";

QImage ToImage(const raster::Bitmap& canvas) {
  // ARGB32 is blue, green, red, alpha in memory on little-endian machines.
  QImage image(canvas.width(), canvas.height(), QImage::Format_ARGB32);
  for (int y = 0; y < canvas.height(); ++y)
    std::memcpy(image.scanLine(y), canvas.pixels() + y * canvas.stride(), canvas.stride());
  return image;
}

QString PlacementText(int kindIndex, const Placement& p) {
  return QStringLiteral("%1   X %2   Y %3   缩放 %4")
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
  auto* layout = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  auto* strip = new QWidget(scroll);
  strip->setLayout(CreateTiles());
  scroll->setWidget(strip);
  scroll->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(scroll, 1);
  layout->addWidget(CreateControls());
  m_maskOverlay = new MaskOverlay(dialog->cropView());
  m_maskOverlay->hide();
  dialog->installEventFilter(this);
  dialog->cropView()->installEventFilter(this);
  dialog->SetPreview(this);
  ShowPlacements();
}

PreviewWindow::~PreviewWindow() {
  if (m_dialog) m_dialog->SetPreview(nullptr);
}

// Kinds 32 and 34 above 35 and 36, and the tall kind 33 beside them.
QGridLayout* PreviewWindow::CreateTiles() {
  auto* grid = new QGridLayout;
  const struct {
    int row, column, rowSpan;
  } cells[kKindCount] = {{0, 0, 1}, {0, 2, 3}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
  for (int i = 0; i < kKindCount; ++i) {
    m_tiles[i] = new KindTile(i, this);
    m_tiles[i]->onClicked = [this](int kindIndex) { GoToKind(kindIndex); };
    grid->addWidget(m_tiles[i], cells[i].row, cells[i].column, cells[i].rowSpan, 1,
                    Qt::AlignTop | Qt::AlignLeft);
  }
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(3, 1);
  return grid;
}

QWidget* PreviewWindow::CreateControls() {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  auto* options = new QHBoxLayout;
  m_zoomAboutPointer = new QCheckBox(QStringLiteral("以指针为中心缩放"), box);
  m_showMask = new QCheckBox(QStringLiteral("显示蒙版"), box);
  m_openRecipe = new QPushButton(QStringLiteral("打开配方…"), box);
  options->addWidget(m_zoomAboutPointer);
  options->addWidget(m_showMask);
  options->addWidget(m_openRecipe);
  m_autoPlace = new QPushButton(QStringLiteral("自动放置"), box);
  m_autoPlace->setToolTip(
      m_dialog->takeProposalsAction()->shortcut().toString(QKeySequence::NativeText));
  options->addWidget(m_autoPlace);
  options->addStretch(1);
  layout->addLayout(options);
  auto* saved = new QHBoxLayout;
  m_savedFiles = new QLabel(box);
  m_savedFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_openFolder = new QPushButton(QStringLiteral("打开文件夹"), box);
  m_openFolder->setEnabled(false);
  saved->addWidget(m_savedFiles, 1);
  saved->addWidget(m_openFolder, 0, Qt::AlignTop);
  layout->addLayout(saved);
  for (QWidget* w : std::initializer_list<QWidget*>{m_zoomAboutPointer, m_showMask, m_openRecipe,
                                                    m_autoPlace, m_openFolder})
    w->setFocusPolicy(Qt::NoFocus);  // the keys belong to the picture
  connect(m_showMask, &QCheckBox::toggled, this, [this](bool on) {
    m_maskOverlay->setGeometry(m_dialog->cropView()->rect());
    m_maskOverlay->setVisible(on);
  });
  connect(m_openRecipe, &QPushButton::clicked, this, [this] { OpenRecipe(); });
  connect(m_autoPlace, &QPushButton::clicked, this, [this] { TakeProposals(); });
  connect(m_openFolder, &QPushButton::clicked, this, [this] { OpenFolder(); });
  return box;
}

bool PreviewWindow::OpenAtStart() { return QSettings().value(kOpenSetting, true).toBool(); }

void PreviewWindow::RememberOpen(bool open) { QSettings().setValue(kOpenSetting, open); }

void PreviewWindow::ShowBesideDialog() {
  if (!m_placedBeside) {
    m_placedBeside = true;
    PlaceBesideDialog();
  }
  show();
  RememberOpen(true);
}

void PreviewWindow::PlaceBesideDialog() {
  const QScreen* screen = m_dialog->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
  setGeometry(BesideRect(m_dialog->frameGeometry(), area));
}

QRect BesideRect(const QRect& dialog, const QRect& area) {
  constexpr int kWanted = 1250;
  constexpr int kUseful = 560;
  const int right = area.right() - dialog.right();
  const int left = dialog.left() - area.left();
  const int height = std::min(area.height(), std::max(dialog.height(), 720));
  const int top = std::clamp(dialog.top(), area.top(), area.bottom() + 1 - height);
  if (right >= kUseful) return {dialog.right() + 1, top, std::min(kWanted, right), height};
  if (left >= kUseful) {
    const int width = std::min(kWanted, left);
    return {dialog.left() - width, top, width, height};
  }
  const int width = std::min(kWanted, area.width()) / 2;
  return {area.right() + 1 - width, top, width, height};
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  // Closing by hand is kept for the next start; the dialog's end is not a close.
  if (m_dialog && m_dialog->isVisible()) RememberOpen(false);
  QWidget::closeEvent(event);
}

void PreviewWindow::ScheduleRefresh() {
  if (m_refreshPending) return;
  m_refreshPending = true;
  QTimer::singleShot(0, this, [this] { Refresh(); });
}

void PreviewWindow::ShowPlacements() {
  const Placements placements = PreviewPlacements();
  for (int i = 0; i < kKindCount; ++i) {
    m_tiles[i]->SetPlacementText(PlacementText(i, placements[i]));
    m_tiles[i]->SetCurrent(PortraitInMaking() && i == CurrentKindIndex());
    m_tiles[i]->SetReachable(CanGoToKind(i) && i != CurrentKindIndex());
  }
}

// The kind being placed at once; during a drag only it, the others once the
// button is up.
void PreviewWindow::Refresh() {
  m_refreshPending = false;
  m_autoPlace->setEnabled(PortraitInMaking());
  ShowPlacements();
  if (m_maskOverlay->isVisible()) {
    m_maskOverlay->setGeometry(m_dialog->cropView()->rect());
    m_maskOverlay->update();
  }
  if (!CurrentSource()) return;
  const int step = CurrentKindIndex();
  const unsigned kinds = DragInProgress() ? 1u << step : (1u << kKindCount) - 1;
  m_renderer.Request(KindsInUse(), MasksInUse(), PreviewPlacements(), kinds, step);
}

void PreviewWindow::OnRendered(int kindIndex, const QImage& picture, std::uint64_t request) {
  if (request < m_firstCurrentRequest) return;  // rendered from the source before
  m_tiles[kindIndex]->SetPicture(picture);
}

void PreviewWindow::FinishRenderingForTesting() {
  if (m_refreshPending) Refresh();
  m_renderer.WaitIdle();
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void PreviewWindow::SourceChanged(const SharedSource& source) {
  // Renders of the source before are dropped; those of a released one stay on show.
  if (source) m_firstCurrentRequest = m_renderer.NextRequestNumber();
  m_renderer.SetSource(source);
  ScheduleRefresh();
}

void PreviewWindow::ShowSavedFiles(const std::vector<std::filesystem::path>& files,
                                   const std::filesystem::path& recipe) {
  // The last placements as saved, before the source goes.
  Refresh();
  m_renderer.WaitIdle();
  QStringList lines{QStringLiteral("已保存：")};
  for (const auto& file : files) lines << QString::fromStdString(file.string());
  if (!recipe.empty()) {
    std::error_code error;
    lines << QStringLiteral("配方：") +
                 QString::fromStdString(std::filesystem::absolute(recipe, error).string());
  }
  m_savedFiles->setText(lines.join('\n'));
  m_folder = files.empty() ? QString() : QString::fromStdString(files[0].parent_path().string());
  m_openFolder->setEnabled(!m_folder.isEmpty());
}

void PreviewWindow::OpenFolder() {
  m_lastOpenedFolder = m_folder;
  QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder));
}

void PreviewWindow::GoToKind(int kindIndex) {
  OnGoToKind(*m_dialog, kindIndex);
  ScheduleRefresh();
}

void PreviewWindow::AnswerNextRecipeDialogForTesting(std::optional<std::string> path) {
  m_recipeAnswersForTesting.push_back(std::move(path));
}

void PreviewWindow::OpenRecipe() {
  std::optional<std::string> path;
  if (!m_recipeAnswersForTesting.empty()) {
    path = m_recipeAnswersForTesting.front();
    m_recipeAnswersForTesting.pop_front();
  } else {
    QFileDialog dialog(this, QStringLiteral("打开配方"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("配方(*.json)"), QStringLiteral("所有文件(*.*)")});
    if (QDir(QStringLiteral("BMPOUT/recipes")).exists())
      dialog.setDirectory(QStringLiteral("BMPOUT/recipes"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      path = dialog.selectedFiles().first().toStdString();
  }
  if (!path) return;
  OnOpenRecipe(*m_dialog, *path);
  ScheduleRefresh();
}

bool PreviewWindow::HandleKey(QKeyEvent* event) {
  const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
  switch (event->key()) {
    case Qt::Key_Left:
      OnMoveBy(*m_dialog, -step, 0);
      return true;
    case Qt::Key_Right:
      OnMoveBy(*m_dialog, step, 0);
      return true;
    case Qt::Key_Up:
      OnMoveBy(*m_dialog, 0, -step);
      return true;
    case Qt::Key_Down:
      OnMoveBy(*m_dialog, 0, step);
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      OnZoomAboutCentre(*m_dialog, true);
      return true;
    case Qt::Key_Minus:
      OnZoomAboutCentre(*m_dialog, false);
      return true;
    default:
      return false;
  }
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event)) QWidget::keyPressEvent(event);
}

bool PreviewWindow::HandleWheel(QWheelEvent* event) {
  const QRect frame = m_dialog->cropView()->geometry();
  const QPoint at = event->position().toPoint();
  if (!m_zoomAboutPointer->isChecked() || !frame.contains(at) || event->angleDelta().y() == 0)
    return false;
  const QPoint inFrame = at - frame.topLeft();
  OnZoomAbout(*m_dialog, event->angleDelta().y(), {inFrame.x(), inFrame.y()});
  return true;
}

void PreviewWindow::TakeProposals() {
  if (m_dialog->proposals().TakeProposals(*m_dialog)) ScheduleRefresh();
}

void PreviewWindow::ShowFrameMenu(const QPoint& globalPos) {
  QMenu menu(m_dialog);
  // The dialog's own "自动放置" entry, with its shortcut, stands first.
  QAction* take = m_dialog->takeProposalsAction();
  take->setEnabled(PortraitInMaking());
  menu.addAction(take);
  menu.addSeparator();
  menu.addAction(QStringLiteral("显示预览窗口"), this, [this] {
    ShowBesideDialog();
    raise();
  });
  menu.addAction(QStringLiteral("打开配方…"), this, [this] { OpenRecipe(); });
  menu.exec(globalPos);
  take->setEnabled(true);  // the shortcut stays live; taking checks for itself
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_dialog->cropView()) {
    if (event->type() == QEvent::Paint) ScheduleRefresh();
    if (event->type() == QEvent::KeyPress) return HandleKey(static_cast<QKeyEvent*>(event));
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
      ScheduleRefresh();
      break;
    case QEvent::Wheel:
      return HandleWheel(static_cast<QWheelEvent*>(event));
    case QEvent::ContextMenu: {
      auto* menuEvent = static_cast<QContextMenuEvent*>(event);
      if (!m_dialog->cropView()->geometry().contains(menuEvent->pos())) break;
      ShowFrameMenu(menuEvent->globalPos());
      return true;
    }
    default:
      break;
  }
  return false;
}

}  // namespace visage
