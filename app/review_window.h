#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "folder/folder_review.h"
#include "folder/folder_search.h"
#include "imaging/failure.h"
#include "jobs/job_queue.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace visage {

class FolderPool;

// "审阅文件夹": a folder of photos, one row each, searched for the face in the
// background on all cores and shown as the rows arrive: the five outputs
// small (the export's own renderer), name, number, what needs a look and
// whether it is saved. Numbers are edited in their row; Enter or a
// double-click hands a row to `openRow`; "全部保存" writes every row not yet
// saved in the background.
class ReviewWindow : public QWidget {
 public:
  // Looks at one picture: its faces, and with `canvases` the first face's five
  // outputs. Called on the pool's threads.
  using Search =
      std::function<PictureSearch(const std::filesystem::path& picture, KindCanvases* canvases)>;
  // Renders a row's five outputs for other placements (another face).
  using Render = std::function<bool(const std::filesystem::path& picture,
                                    const Placements& placements, KindCanvases& canvases)>;

  ReviewWindow(Search search, Render render, QWidget* parent = nullptr);
  ~ReviewWindow() override;

  // The real face search and renderer.
  static Search FaceSearch();
  static Render KindRenderer();

  // Lists `folder` and starts its search; rows count up from `firstNumber`,
  // or from after the highest number with files in `outputFolder` when that
  // is higher (see FirstFreeNumber), and look for existing files there. False (with the reason on
  // the status line) when the folder cannot be listed or holds no picture.
  bool OpenFolder(const std::filesystem::path& folder, std::int32_t firstNumber,
                  const std::filesystem::path& outputFolder);

  // Called with the row to open when the user asks for it.
  void SetOpenRow(std::function<void(std::size_t index, const ReviewRow& row)> openRow) {
    m_openRow = std::move(openRow);
  }
  // The dialog saved row `index` as `number` with these placements: its row
  // is checked and the next row still to save becomes current. A number
  // changed in the dialog becomes the row's, unless another row has it.
  void RowSaved(std::size_t index, std::int32_t number, const Placements& placements);

  const FolderReview* review() const { return m_review.get(); }
  QTableWidget* table() const { return m_table; }
  QLabel* status() const { return m_status; }
  QLabel* count() const { return m_count; }
  QCheckBox* onlyMarked() const { return m_onlyMarked; }
  QPushButton* saveAllButton() const { return m_saveAll; }
  QPushButton* nextFaceButton() const { return m_nextFace; }
  // The question before replacing files, and the one after a no (save only
  // the rows whose numbers are free): answered in advance by tests.
  void AnswerReplaceQuestionForTesting(bool yes) { m_replaceAnswer = yes; }
  void AnswerFreeOnlyQuestionForTesting(bool yes) { m_freeOnlyAnswer = yes; }
  // Waits for the background work (tests).
  void WaitForTesting();

  // Columns of the table.
  enum Column { kOutputs, kName, kNumber, kMarks, kState, kColumnCount };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StopWork();
  void Arrive(std::uint64_t generation, std::size_t index, PictureSearch search, QImage outputs);
  void ShowRow(std::size_t index);
  void ShowOutputs(std::size_t index, const QImage& outputs);
  void ShowProgress();
  void ApplyFilter();
  void NumberEdited(int tableRow);
  void OpenCurrent();
  void NextFace();
  void RenderRow(std::size_t index);
  void SaveAll();
  bool Ask(const std::optional<bool>& answer, const std::string& question);
  void StartSaving(const SaveAllPlan& plan);
  void Saved(std::uint64_t generation, std::size_t index, std::optional<Failure> failure);
  void SaveAllEnded(std::uint64_t generation);
  void SetStatus(const QString& text, bool problem);

  Search m_search;
  Render m_render;
  std::function<void(std::size_t, const ReviewRow&)> m_openRow;
  std::unique_ptr<FolderReview> m_review;
  std::filesystem::path m_folder;
  std::unique_ptr<FolderPool> m_pool;
  std::uint64_t m_generation = 0;  // of the folder on show; stale deliveries are dropped
  bool m_showing = false;          // the table is being filled by the program, not the user
  std::optional<bool> m_replaceAnswer;
  std::optional<bool> m_freeOnlyAnswer;

  // "全部保存" in the background.
  JobQueue m_saver;
  bool m_saving = false;
  std::atomic<bool> m_cancelSave{false};
  std::size_t m_saveTotal = 0;
  std::size_t m_saveDone = 0;
  std::vector<std::string> m_saveFailures;
  JobQueue m_renders;  // a row's outputs for another face, in the order asked

  QTableWidget* m_table = nullptr;
  QProgressBar* m_progress = nullptr;
  QLabel* m_count = nullptr;
  QLabel* m_status = nullptr;
  QCheckBox* m_onlyMarked = nullptr;
  QPushButton* m_saveAll = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_nextFace = nullptr;
};

// The five outputs of a row as the list shows them: the contact sheet's
// cells, at a third of their size.
QImage RowOutputs(const KindCanvases* canvases);

}  // namespace visage
