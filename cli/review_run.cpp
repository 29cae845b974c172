/*
 * Runs the face search over a review's pictures and, if asked, writes the results as PNG contact
 * sheet pages. Each finished search reaches the `deliver` callback in SearchAll, which records it
 * in the review and reports it under one lock, then draws its strip and gives it to SheetWriter.
 * SheetWriter has its own lock and puts the strips back into row order. The pool's Wait must
 * return before the writer's result is read.
 */
#include "cli/review_run.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <span>
#include <vector>

#include "cli/portrait_job.h"
#include "folder/contact_sheet.h"
#include "folder/folder_save.h"
#include "folder/folder_search.h"
#include "folder/search_run.h"
#include "imaging/replace_file.h"
#include "jobs/folder_pool.h"
#include "photos/png_writer.h"

namespace visage::cli {
namespace {

// The sheet's rows come in any order and go into its pages in order: a row
// waits only until the rows above it are in. Each page is written as soon as
// its last row is in, so only one page's compressed bytes are held at once.
class SheetWriter {
 public:
  SheetWriter(const std::filesystem::path& sheet, std::size_t rows)
      : m_paths(SheetPagePaths(sheet, rows)), m_rows(rows) {}

  // With rows arriving as 2, 0, 1: row 2 waits, row 0 is added at once, and row 1 is added and
  // then releases row 2. The lock is held through encoding and file writing, as the single encoder
  // takes its rows in order.
  void Put(std::size_t index, std::vector<std::uint8_t> strip) {
    const std::lock_guard lock(m_mutex);
    m_waiting.emplace(index, std::move(strip));
    for (auto it = m_waiting.find(m_next); it != m_waiting.end(); it = m_waiting.find(m_next)) {
      AddRow(it->second);
      m_waiting.erase(it);
    }
  }

  // The pages written, or the first that could not be.
  std::optional<Failure> Finish() const { return m_failure; }

 private:
  void AddRow(const std::vector<std::uint8_t>& strip) {
    const std::size_t perPage = SheetRowsPerPage();
    const std::size_t page = m_next / perPage;
    if (m_next % perPage == 0) {
      // The last page may be shorter: with 10 rows per page and 23 in all, row 20 opens a page of
      // 3. The encoder is given this height up front.
      const std::size_t rows = std::min(perPage, m_rows - m_next);
      m_encoder = std::make_unique<PngEncoder>(static_cast<std::uint32_t>(SheetWidth()),
                                               static_cast<std::uint32_t>(SheetRowHeight() * rows));
    }
    const std::size_t stride = static_cast<std::size_t>(SheetWidth()) * 3;
    for (int y = 0; y < SheetRowHeight(); ++y) m_encoder->AddRow(strip.data() + y * stride);
    ++m_next;
    if (m_next % perPage == 0 || m_next == m_rows) WritePage(m_paths[page]);
  }

  void WritePage(const std::filesystem::path& file) {
    std::vector<std::uint8_t> png;
    std::optional<Failure> failure;
    if (!m_encoder->Finish(png)) {
      failure = Failure{file.string(), "PNG: " + m_encoder->error()};
    } else {
      const std::span<const std::uint8_t> parts[] = {png};
      Failure written;
      if (!ReplaceFile(file, parts, &written)) failure = written;
    }
    m_encoder.reset();
    // The first failure is kept for Finish, and later pages are still written.
    if (failure && !m_failure) m_failure = failure;
  }

  std::vector<std::filesystem::path> m_paths;
  std::size_t m_rows;
  std::mutex m_mutex;
  std::map<std::size_t, std::vector<std::uint8_t>> m_waiting;
  // Rows below this index are already in a page; it is also the one Put looks for next.
  std::size_t m_next = 0;
  std::unique_ptr<PngEncoder> m_encoder;  // of the page being filled
  std::optional<Failure> m_failure;
};

}  // namespace

std::optional<Failure> SearchAll(FolderReview& review, int jobs, const std::filesystem::path& sheet,
                                 std::ostream& err) {
  const std::size_t count = review.rows().size();
  std::unique_ptr<SheetWriter> writer;
  if (!sheet.empty()) writer = std::make_unique<SheetWriter>(sheet, count);
  std::mutex mutex;  // the review and `err`
  // Takes a row's search into the review, reports it and draws its sheet row.
  const auto deliver = [&](std::size_t index, PictureSearch search, const KindCanvases* canvases) {
    SheetRow shown;
    {
      const std::lock_guard lock(mutex);
      review.Arrive(index, std::move(search));
      const ReviewRow& row = review.row(index);
      shown = {row.name, row.number, MarkText(row), NoteText(row), canvases};
      const std::string codes = MarkCodes(row);
      err << "[" << review.SearchedCount() << "/" << count << "] " << EscapedName(row.path.string())
          << ": " << (row.refusal.empty() ? (codes.empty() ? "ok" : codes) : row.refusal) << "\n";
    }
    // The strip is drawn outside `mutex`, so other threads can report meanwhile.
    if (!writer) return;
    std::vector<std::uint8_t> strip;
    DrawSheetRow(shown, strip);
    writer->Put(index, std::move(strip));
  };
  std::vector<std::filesystem::path> pictures;
  // Paths are given in row order, so that the index passed to `deliver` names the same row in the
  // review.
  for (const ReviewRow& row : review.rows()) pictures.push_back(row.path);
  const std::unique_ptr<FolderPool> pool = StartFolderSearch(
      std::move(pictures), jobs, SharedFinderSearch(), writer != nullptr, deliver);
  // `deliver` uses locals of this function by reference, and Finish reads the failure without a
  // lock, so the deliveries must be over first.
  pool->Wait();
  if (!writer) return std::nullopt;
  if (const auto failure = writer->Finish()) return failure;
  err << SheetFilesText(sheet, count) << "\n";
  return std::nullopt;
}

std::string SheetFilesText(const std::filesystem::path& sheet, std::size_t rows) {
  const std::vector<std::filesystem::path> pages = SheetPagePaths(sheet, rows);
  std::string text = "contact sheet: ";
  if (pages.size() > 1) text += std::to_string(pages.size()) + " pages: ";
  for (std::size_t i = 0; i < pages.size(); ++i) text += (i ? ", " : "") + pages[i].string();
  return text;
}

}  // namespace visage::cli
