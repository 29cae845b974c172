/*
 * Lists a folder's pictures in a table, fills in each row as its face search finishes, and lets
 * the user renumber, open, change the face of and save the portraits. FolderReview holds the state
 * of the rows and the table only mirrors it: handlers change the review first and then redraw
 * through ShowRow. Searching, rendering and saving run in the background and report through calls
 * queued to the window. Each such call carries the value m_generation had when its work began, and
 * is dropped if StopWork has raised it since.
 */
#include "app/review_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <charconv>
#include <system_error>

#include "folder/contact_sheet.h"
#include "folder/folder_pictures.h"
#include "folder/folder_save.h"
#include "folder/output_numbers.h"
#include "folder/search_run.h"
#include "imaging/utf8_path.h"
#include "jobs/thread_start.h"
#include "portrait/resource_number.h"

namespace visage {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The list shows the contact sheet's cells at a third of their size: six or
// more rows in sight on a small screen, the smallest kind still a face.
constexpr int kShrink = 3;
// The outputs fill the sheet row from its left edge up to where the text begins, so that offset is
// also their width.
int OutputsWidth() { return SheetTextLeft() / kShrink; }
// One pixel line less than the sheet row, matching the part RowOutputs copies.
int OutputsHeight() { return (SheetRowHeight() - 1) / kShrink; }

// The order of the checks matters: a saved row says so whatever else holds, and a row still being
// searched is not yet called unsavable. No text means the row is ready to save.
QString StateText(const ReviewRow& row) {
  if (row.saved) return QStringLiteral("✓ 已保存");
  if (!row.searched) return QStringLiteral("正在寻找人脸…");
  if (!row.CanSave()) return QStringLiteral("不保存");
  return {};
}

}  // namespace

// Draws one contact sheet row without its texts, which have table columns of their own, and
// shrinks the part left of them. The result has the same size with null canvases, so a row without
// outputs keeps its shape.
QImage RowOutputs(const KindCanvases* canvases) {
  std::vector<std::uint8_t> strip;
  DrawSheetRow({"", 0, "", "", canvases}, strip);
  // The bytes per line are given because the strip is packed: 101 pixels would take 303 bytes,
  // whereas QImage by default expects lines padded to a multiple of four, here 304.
  const QImage whole(strip.data(), SheetWidth(), SheetRowHeight(), SheetWidth() * 3,
                     QImage::Format_RGB888);
  // copy() detaches from `strip` before it goes.
  return whole.copy(0, 0, SheetTextLeft(), SheetRowHeight() - 1)
      .scaled(OutputsWidth(), OutputsHeight(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

ReviewWindow::Search ReviewWindow::FaceSearch() {
  // The process's one finder, the dialog's face search shares it; asked for
  // by the first row searched, not when the window opens.
  return SharedFinderSearch();
}

ReviewWindow::Render ReviewWindow::KindRenderer() { return RenderPictureKinds; }

ReviewWindow::ReviewWindow(Search search, Render render, QWidget* parent)
    : QWidget(parent, Qt::Window), m_search(std::move(search)), m_render(std::move(render)) {
  setWindowTitle(QStringLiteral("审阅文件夹"));
  m_table = new QTableWidget(0, kColumnCount, this);
  // The labels must stand in the order of the column constants.
  m_table->setHorizontalHeaderLabels({QStringLiteral("五个输出"), QStringLiteral("文件"),
                                      QStringLiteral("编号"), QStringLiteral("需要检查"),
                                      QStringLiteral("状态")});
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  // These triggers act only on cells flagged editable, which ShowRow grants to the number column
  // alone; typing a digit there starts an edit at once.
  m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  m_table->verticalHeader()->setDefaultSectionSize(OutputsHeight() + 4);
  m_table->setColumnWidth(kOutputs, OutputsWidth() + 4);
  m_table->setColumnWidth(kName, 160);
  m_table->setColumnWidth(kNumber, 90);
  m_table->setColumnWidth(kState, 90);
  // The marks take what is left, so the state stays in sight; the row's
  // number is its own column, the table's counting would only confuse it.
  m_table->horizontalHeader()->setSectionResizeMode(kMarks, QHeaderView::Stretch);
  m_table->verticalHeader()->hide();
  m_table->setAccessibleName(QStringLiteral("照片列表"));
  m_table->installEventFilter(this);
  // ShowRow's own changes raise this signal too; m_showing tells them from an edit by the user,
  // which would otherwise set off another redraw of the rows.
  connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!m_showing && item->column() == kNumber) NumberEdited(item->row());
  });
  // A double click on the number starts editing it, so it must not open the row as well.
  connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
    if (column != kNumber) OpenCurrent();
  });

  m_progress = new QProgressBar(this);
  m_count = new QLabel(this);
  m_status = new QLabel(this);
  m_status->setWordWrap(true);
  m_status->setAccessibleName(QStringLiteral("状态"));
  m_onlyMarked = new QCheckBox(QStringLiteral("只显示需要检查的"), this);
  connect(m_onlyMarked, &QCheckBox::toggled, this, [this] { ApplyFilter(); });
  m_nextFace = new QPushButton(QStringLiteral("下一张脸"), this);
  connect(m_nextFace, &QPushButton::clicked, this, [this] {
    NextFace();
    m_table->setFocus();  // Enter opens the row with its new face
  });
  m_saveAll = new QPushButton(QStringLiteral("全部保存"), this);
  // As "save all" is in other desktop programs: the list keeps its keys.
  m_saveAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  m_saveAll->setToolTip(QStringLiteral("全部保存（%1）")
                            .arg(m_saveAll->shortcut().toString(QKeySequence::NativeText)));
  connect(m_saveAll, &QPushButton::clicked, this, [this] { SaveAll(); });
  m_cancel = new QPushButton(QStringLiteral("取消"), this);
  m_cancel->setEnabled(false);
  // Only raises the flag handed to SaveJobs; the window returns to its normal state when
  // SaveAllEnded arrives.
  connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelSave = true; });

  auto* bar = new QHBoxLayout;
  bar->addWidget(m_progress, 1);
  bar->addWidget(m_count);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_onlyMarked);
  buttons->addStretch(1);
  buttons->addWidget(m_nextFace);
  buttons->addWidget(m_saveAll);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(m_table, 1);
  layout->addWidget(m_status);
  layout->addLayout(buttons);
  resize(1100, 700);
}

// Background jobs use `this`, so they are stopped while every member still exists.
ReviewWindow::~ReviewWindow() { StopWork(); }

// Ends searching, saving and rendering, for a new folder or for destruction. A result queued under
// generation 3, say, finds 4 when it is delivered and is ignored.
void ReviewWindow::StopWork() {
  ++m_generation;  // whatever is still queued belongs to what is stopped
  m_pool.reset();  // cancels and waits for the rows in hand
  // Raised before the saver is cancelled, because SaveJobs is given this flag to stop by.
  m_cancelSave = true;
  m_saver.Cancel();
  m_saving = false;
  m_renders.Cancel();
  m_cancelSave = false;
}

// Replaces the review with one of `folder` and starts its search. Work in hand is stopped before
// the folder is read, so a refused folder ends it too; the rows already listed then remain.
// Returns true once the search has started, not when it is done.
bool ReviewWindow::OpenFolder(const std::filesystem::path& folder, std::int32_t firstNumber,
                              const std::filesystem::path& outputFolder) {
  StopWork();
  auto pictures = ListFolderPictures(folder);
  std::string error = pictures ? std::string() : FailureText(pictures.error());
  if (pictures && pictures->empty())
    error = folder.string() + "：文件夹中没有 BMP、PNG 或 JPEG 图片";
  if (!error.empty()) {
    SetStatus(Q(error), true);
    return false;
  }
  m_folder = folder;
  m_review = std::make_unique<FolderReview>(
      std::move(*pictures), FirstFreeNumber(outputFolder, firstNumber), outputFolder);
  m_showing = true;
  // Going through zero rows discards the former folder's items; ShowRow reuses an item it finds
  // and would leave the old picture in it.
  m_table->setRowCount(0);
  m_table->setRowCount(static_cast<int>(m_review->rows().size()));
  for (std::size_t i = 0; i < m_review->rows().size(); ++i) ShowRow(i);
  m_showing = false;
  m_table->selectRow(0);
  SetStatus(Q(folder.string()), false);
  ShowProgress();
  // Copied here, on the window's thread, so the callback below never reads the member itself.
  const std::uint64_t generation = m_generation;
  std::vector<std::filesystem::path> paths;
  for (const ReviewRow& row : m_review->rows()) paths.push_back(row.path);
  m_pool = StartFolderSearch(
      std::move(paths), CoreCount(), m_search, true,
      [this, generation](std::size_t index, PictureSearch found, const KindCanvases* canvases) {
        // Drawn before queueing, so that a finished image travels to the window rather than the
        // canvases pointer, and before `found` is moved from.
        QImage outputs = RowOutputs(found.faces.empty() ? nullptr : canvases);
        QMetaObject::invokeMethod(
            this,
            [this, generation, index, found = std::move(found), outputs]() mutable {
              Arrive(generation, index, std::move(found), outputs);
            },
            Qt::QueuedConnection);
      });
  return true;
}

// Takes one search result into the review and the table. Results may come in any order; `index`
// says which row each belongs to.
void ReviewWindow::Arrive(std::uint64_t generation, std::size_t index, PictureSearch search,
                          QImage outputs) {
  if (generation != m_generation || !m_review) return;
  m_review->Arrive(index, std::move(search));
  ShowRow(index);
  ShowOutputs(index, outputs);
  ShowProgress();
  // The summary appears once, with the result that completes the folder.
  if (m_review->SearchedCount() == m_review->rows().size())
    SetStatus(Q(Utf8FromPath(m_folder) + "\n" + ReviewSummary(*m_review)), false);
}

// Writes one review row into the table row of the same index. The two indices are used
// interchangeably throughout, so sorting the table would break the link. The outputs cell has only
// its text set, which leaves its picture in place until ShowOutputs replaces it.
void ReviewWindow::ShowRow(std::size_t index) {
  const ReviewRow& row = m_review->row(index);
  const int tableRow = static_cast<int>(index);
  // The former value is put back at the end because OpenFolder calls this with the flag already
  // set and needs it to stay set between rows.
  const bool wasShowing = m_showing;
  m_showing = true;
  const auto set = [&](int column, const QString& text, bool editable) {
    QTableWidgetItem* item = m_table->item(tableRow, column);
    if (!item) {
      item = new QTableWidgetItem;
      m_table->setItem(tableRow, column, item);
    }
    item->setText(text);
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable
                            : item->flags() & ~Qt::ItemIsEditable);
  };
  set(kOutputs, {}, false);
  set(kName, Q(row.name), false);
  set(kNumber, QString::number(row.number), true);
  // A note alone is shown quietly: it is no reason to look.
  std::string marks = MarkText(row);
  if (const std::string note = NoteText(row); !note.empty())
    marks += (marks.empty() ? "" : "；") + note;
  set(kMarks, Q(marks), false);
  m_table->item(tableRow, kMarks)
      ->setForeground(row.NeedsLook() ? palette().text() : palette().placeholderText());
  set(kState, StateText(row), false);
  m_showing = wasShowing;
  // Applied at every redraw, so a row that no longer needs a look disappears at once while the
  // filter is on.
  m_table->setRowHidden(tableRow, m_onlyMarked->isChecked() && !row.NeedsLook());
}

// QPixmap belongs to the user-interface thread, so the conversion from QImage waits until here.
void ReviewWindow::ShowOutputs(std::size_t index, const QImage& outputs) {
  QTableWidgetItem* item = m_table->item(static_cast<int>(index), kOutputs);
  if (item) item->setData(Qt::DecorationRole, QPixmap::fromImage(outputs));
}

// Shows the search's progress, also putting the bar back after a save has used it. Saving
// everything is offered only when each row has been searched: at 9 / 10 the button is still
// disabled.
void ReviewWindow::ShowProgress() {
  const std::size_t total = m_review ? m_review->rows().size() : 0;
  const std::size_t done = m_review ? m_review->SearchedCount() : 0;
  m_progress->setRange(0, static_cast<int>(total));
  m_progress->setValue(static_cast<int>(done));
  m_count->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
  m_saveAll->setEnabled(total > 0 && done == total && !m_saving);
}

void ReviewWindow::ApplyFilter() {
  if (!m_review) return;
  for (std::size_t i = 0; i < m_review->rows().size(); ++i)
    m_table->setRowHidden(static_cast<int>(i),
                          m_onlyMarked->isChecked() && !m_review->row(i).NeedsLook());
}

// Checks the typed number and passes it to the review. The whole text has to be a number: "12a"
// stops before its end, "3000000000" overflows 32 bits and "-1" is negative, so all three are
// refused, while "007" is taken as 7.
void ReviewWindow::NumberEdited(int tableRow) {
  const auto index = static_cast<std::size_t>(tableRow);
  const std::string text = m_table->item(tableRow, kNumber)->text().trimmed().toStdString();
  std::int32_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  std::string refusal;
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 0)
    refusal = NumberRangeRefusal(text);
  else
    refusal = m_review->SetNumber(index, number);
  SetStatus(Q(refusal), !refusal.empty());
  // Redrawing puts the number the review holds back into the cell, so text that did not parse does
  // not stay there.
  for (std::size_t i = 0; i < m_review->rows().size(); ++i) ShowRow(i);
}

// Hands the selected row to the m_openRow callback, if one is set. A row that cannot be saved is
// not opened; the status gives its marks, or says that its search is still running.
void ReviewWindow::OpenCurrent() {
  const int current = m_table->currentRow();
  if (!m_review || current < 0) return;
  const ReviewRow& row = m_review->row(static_cast<std::size_t>(current));
  if (!row.CanSave()) {
    SetStatus(Q(row.name + "：" + (row.searched ? MarkText(row) : "还在寻找人脸")), true);
    return;
  }
  if (m_openRow) m_openRow(static_cast<std::size_t>(current), row);
}

void ReviewWindow::NextFace() {
  const int current = m_table->currentRow();
  if (!m_review || current < 0) return;
  const auto index = static_cast<std::size_t>(current);
  if (!m_review->NextFace(index)) {
    SetStatus(Q(m_review->row(index).name + "：只有一张脸"), false);
    return;
  }
  // The texts change at once; the picture follows when the background render is done.
  ShowRow(index);
  RenderRow(index);
}

// Renders the row's outputs again from its present placements. The job takes copies of the path,
// placements and renderer, since the review that `row` refers to may be replaced while it runs.
void ReviewWindow::RenderRow(std::size_t index) {
  const ReviewRow& row = m_review->row(index);
  const std::uint64_t generation = m_generation;
  m_renders.Post(
      [this, generation, index, path = row.path, placements = row.placements, render = m_render] {
        KindCanvases canvases;
        const bool rendered = render(path, placements, canvases);
        // A failed render still replaces the old picture, which would show placements no longer in
        // use.
        QImage outputs = RowOutputs(rendered ? &canvases : nullptr);
        QMetaObject::invokeMethod(
            this,
            [this, generation, index, outputs] {
              if (generation == m_generation) ShowOutputs(index, outputs);
            },
            Qt::QueuedConnection);
      });
}

// Records a portrait saved outside this list: the number and placements it was saved with are put
// into the row before it is marked saved. The selection then moves to the row the review names
// next, if there is one.
void ReviewWindow::RowSaved(std::size_t index, std::int32_t number, const Placements& placements) {
  if (!m_review || index >= m_review->rows().size()) return;
  const std::string refusal = m_review->SetNumber(index, number);
  SetStatus(Q(refusal), !refusal.empty());
  m_review->SetPlacements(index, placements);
  const std::optional<std::size_t> next = m_review->Saved(index);
  for (std::size_t i = 0; i < m_review->rows().size(); ++i) ShowRow(i);
  RenderRow(index);
  if (next) m_table->selectRow(static_cast<int>(*next));
}

// Asks at most two questions. If files would be replaced and the user declines, the plan is cut
// down to the portraits that replace nothing, and those are saved only after a second yes.
void ReviewWindow::SaveAll() {
  if (!m_review || m_saving) return;
  // Files may have come or gone since the rows were marked.
  m_review->RefreshFiles();
  for (std::size_t i = 0; i < m_review->rows().size(); ++i) ShowRow(i);
  SaveAllPlan plan = m_review->PlanSaveAll();
  if (!plan.replace.empty() && !Ask(m_replaceAnswer, ReplaceManyQuestion(*m_review, plan))) {
    plan = plan.WithoutReplacing();
    SetStatus(Q(std::string(kNothingSavedText)), false);
    if (plan.write.empty() || !Ask(m_freeOnlyAnswer, SaveFreeOnlyQuestion(plan.write.size())))
      return;
  }
  StartSaving(plan);
}

// An answer set beforehand skips the message box. No is the default button, so pressing Enter by
// habit replaces nothing.
bool ReviewWindow::Ask(const std::optional<bool>& answer, const std::string& question) {
  if (answer) return *answer;
  QMessageBox box(QMessageBox::Question, QStringLiteral("替换头像文件"), Q(question),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// Resets the counters and hands the jobs to the saver. From here until SaveAllEnded, m_saving
// keeps a second save from starting and ShowProgress from enabling the button.
void ReviewWindow::StartSaving(const SaveAllPlan& plan) {
  m_cancelSave = false;
  m_saveTotal = plan.write.size();
  m_saveDone = 0;
  m_saveFailures.clear();
  m_saveAll->setEnabled(false);
  m_cancel->setEnabled(true);
  m_progress->setRange(0, static_cast<int>(m_saveTotal));
  m_progress->setValue(0);
  m_count->setText(QStringLiteral("保存 0 / %1").arg(m_saveTotal));
  const std::uint64_t generation = m_generation;
  m_saving = true;
  // The job list and folder are copied out of the review here, so the saver never touches
  // m_review.
  m_saver.Post([this, generation, jobs = SaveJobsOf(*m_review, plan),
                folder = m_review->outputFolder()] {
    SaveJobs(jobs, folder, m_cancelSave,
             [this, generation](const SaveJob& job, const std::optional<Failure>& failure) {
               QMetaObject::invokeMethod(
                   this,
                   [this, generation, row = job.row, failure] { Saved(generation, row, failure); },
                   Qt::QueuedConnection);
             });
    // Queued after SaveJobs has returned; Qt delivers queued calls in the order they were posted,
    // so the reports made before it are counted first.
    QMetaObject::invokeMethod(
        this, [this, generation] { SaveAllEnded(generation); }, Qt::QueuedConnection);
  });
}

// Counts one finished job. A failure counts as done as well, so the bar still reaches its end; the
// row is then not marked saved, and its text is kept for the summary.
void ReviewWindow::Saved(std::uint64_t generation, std::size_t index,
                         std::optional<Failure> failure) {
  if (generation != m_generation) return;
  ++m_saveDone;
  if (failure)
    m_saveFailures.push_back(m_review->row(index).name + "：" + failure->file + "：" +
                             failure->reason);
  else
    m_review->Saved(index);
  ShowRow(index);
  m_progress->setValue(static_cast<int>(m_saveDone));
  m_count->setText(QStringLiteral("保存 %1 / %2").arg(m_saveDone).arg(m_saveTotal));
}

void ReviewWindow::SaveAllEnded(std::uint64_t generation) {
  if (generation != m_generation) return;
  m_saving = false;
  m_cancel->setEnabled(false);
  // Reads and lowers the flag in one step. Closing the window raises it too, so a save ended that
  // way is also reported as cancelled.
  const bool cancelled = m_cancelSave.exchange(false);
  // The number saved is what was done less what failed: 10 done with 2 failures gives 8.
  const std::string summary = FinishSaveAll(*m_review, m_folder, m_saveDone - m_saveFailures.size(),
                                            cancelled, m_saveFailures);
  SetStatus(Q(summary), !m_saveFailures.empty());
  // Has to follow the clearing of m_saving, or the save button would stay disabled.
  ShowProgress();
}

// Problems are shown in red; the empty style sheet takes the colour off again for the next
// ordinary message.
void ReviewWindow::SetStatus(const QString& text, bool problem) {
  m_status->setText(text);
  m_status->setAccessibleDescription(text);
  m_status->setStyleSheet(problem ? QStringLiteral("color: #b00000") : QString());
}

// Waits for the background work only. Its results are still queued then, so events must be
// processed before the rows show them.
void ReviewWindow::WaitForTesting() {
  if (m_pool) m_pool->Wait();
  m_saver.WaitIdle();
  m_renders.WaitIdle();
}

bool ReviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // While a number is edited its editor has the keys, so Enter ends the edit.
  if (watched == m_table && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return is the main key and Enter the keypad's. Answering true keeps the key from the table,
    // whose edit triggers would otherwise see it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OpenCurrent();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ReviewWindow::closeEvent(QCloseEvent* event) {
  // Closing keeps the rows; only a save in progress is stopped between portraits.
  m_cancelSave = true;
  // The face search is left running. If no save was in progress, the raised flag does no harm to
  // the next one, as StartSaving lowers it first.
  event->accept();
}

}  // namespace visage
