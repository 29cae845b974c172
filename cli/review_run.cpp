#include "cli/review_run.h"

#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <span>
#include <vector>

#include "cli/portrait_job.h"
#include "folder/contact_sheet.h"
#include "folder/folder_search.h"
#include "folder/search_run.h"
#include "imaging/replace_file.h"
#include "jobs/folder_pool.h"
#include "photos/png_writer.h"

namespace visage::cli {
namespace {

// The sheet's rows come in any order and go into the PNG in order: a row
// waits only until the rows above it are in.
class SheetWriter {
 public:
  explicit SheetWriter(std::size_t rows)
      : m_encoder(static_cast<std::uint32_t>(SheetWidth()),
                  static_cast<std::uint32_t>(SheetRowHeight() * rows)) {}

  void Put(std::size_t index, std::vector<std::uint8_t> strip) {
    const std::lock_guard lock(m_mutex);
    m_waiting.emplace(index, std::move(strip));
    for (auto it = m_waiting.find(m_next); it != m_waiting.end(); it = m_waiting.find(++m_next)) {
      const std::size_t stride = static_cast<std::size_t>(SheetWidth()) * 3;
      for (int y = 0; y < SheetRowHeight(); ++y) m_encoder.AddRow(it->second.data() + y * stride);
      m_waiting.erase(it);
    }
  }

  std::optional<Failure> Finish(const std::filesystem::path& file) {
    std::vector<std::uint8_t> png;
    if (!m_encoder.Finish(png)) return Failure{file.string(), "PNG: " + m_encoder.error()};
    const std::span<const std::uint8_t> parts[] = {png};
    Failure failure;
    if (!ReplaceFile(file, parts, &failure)) return failure;
    return std::nullopt;
  }

 private:
  std::mutex m_mutex;
  std::map<std::size_t, std::vector<std::uint8_t>> m_waiting;
  std::size_t m_next = 0;
  PngEncoder m_encoder;
};

}  // namespace

std::optional<Failure> SearchAll(FolderReview& review, int jobs, const std::filesystem::path& sheet,
                                 std::ostream& err) {
  const std::size_t count = review.rows().size();
  std::unique_ptr<SheetWriter> writer;
  if (!sheet.empty()) writer = std::make_unique<SheetWriter>(count);
  std::mutex mutex;  // the review and `err`
  // Takes a row's search into the review, reports it and draws its sheet row.
  const auto deliver = [&](std::size_t index, PictureSearch search, const KindCanvases* canvases) {
    SheetRow shown;
    {
      const std::lock_guard lock(mutex);
      review.Arrive(index, std::move(search));
      const ReviewRow& row = review.row(index);
      shown = {row.name, row.number, MarkCodes(row), canvases};
      err << "[" << review.SearchedCount() << "/" << count << "] " << row.path.string() << ": "
          << (row.refusal.empty() ? (shown.marks.empty() ? "ok" : shown.marks) : row.refusal)
          << "\n";
    }
    if (!writer) return;
    std::vector<std::uint8_t> strip;
    DrawSheetRow(shown, strip);
    writer->Put(index, std::move(strip));
  };
  std::vector<std::filesystem::path> pictures;
  for (const ReviewRow& row : review.rows()) pictures.push_back(row.path);
  const std::unique_ptr<FolderPool> pool = StartFolderSearch(
      std::move(pictures), jobs, SharedFinderSearch(), writer != nullptr, deliver);
  pool->Wait();
  if (writer) return writer->Finish(sheet);
  return std::nullopt;
}

}  // namespace visage::cli
