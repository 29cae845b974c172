/*
 * Carries out a save plan and closes it with a manifest and a summary. SaveJobsOf gathers what
 * each planned row needs, SaveJobs runs the jobs one after another and hands each result to a
 * callback, and FinishSaveAll reports on the whole. Nothing here marks a row as saved, so the
 * caller has to do that through FolderReview::Saved before FinishSaveAll, or the row is absent
 * from the manifest.
 */
#include "folder/folder_save.h"

#include <charconv>

#include "imaging/replace_file.h"
#include "imaging/utf8_path.h"
#include "portrait/make_portrait.h"
#include "portrait/recipe.h"
#include "portrait/saved_files.h"
#include "portrait/source_path.h"
#include "portrait/source_picture.h"
#include "raster/image.h"

namespace visage {

std::vector<SaveJob> SaveJobsOf(const FolderReview& review, const SaveAllPlan& plan) {
  std::vector<SaveJob> jobs;
  for (const std::size_t index : plan.write) {
    const ReviewRow& row = review.row(index);
    // The jobs carry all that SaveJobs needs, so it works without the review.
    jobs.push_back({index, row.path, row.number, row.placements, row.width, row.height});
  }
  return jobs;
}

std::optional<Failure> SaveOne(const SaveJob& job, const std::filesystem::path& folder) {
  const PortraitOrder order{job.source, job.number, job.placements,
                            RecordedSize{job.width, job.height, SizeRecord::kFaceSearch}};
  // The recipe is written only once the portrait has been made, and a failure to write it counts
  // as the job's failure.
  if (auto failure = MakePortrait(order, folder)) return failure;
  return WritePortraitRecipe({job.source, job.width, job.height, job.number, job.placements},
                             folder);
}

std::size_t SaveJobs(
    const std::vector<SaveJob>& jobs, const std::filesystem::path& folder,
    const std::atomic<bool>& cancel,
    const std::function<void(const SaveJob&, const std::optional<Failure>&)>& done) {
  std::size_t ran = 0;
  for (const SaveJob& job : jobs) {
    // Looked at between jobs only, so a portrait that was begun is finished before the run stops.
    if (cancel) break;
    done(job, SaveOne(job, folder));
    // Counts jobs that ran, failed ones included; successes are known only through `done`.
    ++ran;
  }
  return ran;
}

std::string FolderManifestText(const FolderReview& review) {
  std::string text = "# source\tnumber\tX,Y,SCALE of kinds 32 to 36\n";
  std::error_code error;
  // With an error code given, a failure yields an empty path instead of an exception.
  const std::filesystem::path here = std::filesystem::current_path(error);
  for (const ReviewRow& row : review.rows()) {
    if (!row.saved) continue;
    // The file the system opens for the row, as batch will resolve it again.
    const ResolvedSource source = ResolveSource(here, Utf8FromPath(row.path));
    // A source that cannot be resolved is listed under the row's own path, so no saved row is
    // lost.
    text += Utf8FromPath(source.error.empty() ? source.path : row.path) + "\t" +
            std::to_string(row.number);
    for (const Placement& placement : row.placements) text += "\t" + PlacementText(placement);
    text += "\n";
  }
  return text;
}

std::filesystem::path FolderManifestPath(const std::filesystem::path& outputFolder,
                                         const std::filesystem::path& pictureFolder) {
  // A trailing separator leaves the file name empty, so "photos/a/" takes its name from the parent
  // path and gives "a.tsv". A root folder has no name either way and becomes "folder.tsv".
  std::filesystem::path name = pictureFolder.lexically_normal().filename();
  if (name.empty()) name = pictureFolder.lexically_normal().parent_path().filename();
  if (name.empty()) name = "folder";
  return outputFolder / (name.string() + ".tsv");
}

std::optional<Failure> WriteFolderManifest(const FolderReview& review,
                                           const std::filesystem::path& file) {
  // A bare file name has no parent, so there is no folder to create.
  if (!file.parent_path().empty())
    if (auto failure = EnsureOutputFolder(file.parent_path())) return failure;
  const std::string text = FolderManifestText(review);
  // Only a view of the bytes: `text` must live until ReplaceFile returns.
  const std::span<const std::uint8_t> parts[] = {
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
  Failure failure;
  if (!ReplaceFile(file, parts, &failure)) return failure;
  return std::nullopt;
}

std::string FinishSaveAll(const FolderReview& review, const std::filesystem::path& pictureFolder,
                          std::size_t saved, bool cancelled,
                          const std::vector<std::string>& failures) {
  std::string summary = "已保存 " + std::to_string(saved) + " 张";
  if (cancelled) summary += "（已取消）";
  // Planned anew after the run, so it shows the rows as they are now. Only skipped rows are
  // listed, not pending ones.
  const SaveAllPlan left = review.PlanSaveAll();
  if (!left.skipped.empty()) {
    summary += "；未保存：";
    for (const std::size_t i : left.skipped) {
      const ReviewRow& row = review.row(i);
      summary += "\n" + row.name + "（" + MarkText(row) + "）";
    }
  }
  for (const std::string& failure : failures) summary += "\n失败：" + failure;
  const std::filesystem::path manifest = FolderManifestPath(review.outputFolder(), pictureFolder);
  // A manifest that cannot be written adds a line to the summary; the portraits already saved
  // still count.
  if (const auto failure = WriteFolderManifest(review, manifest))
    summary += "\n清单未能写入：" + failure->file + "：" + failure->reason;
  else
    summary += "\n清单：" + manifest.string();
  return summary;
}

std::string PlacementText(const Placement& placement) {
  // Shortest fixed notation that reads back to the same float: no exponent,
  // which the manifest reader does not take.
  char scale[64];
  // Even the largest float needs only 39 digits in this notation, so the buffer is big enough.
  // to_chars adds no terminating zero, hence the length taken from `end`.
  const char* end =
      std::to_chars(scale, scale + sizeof scale, placement.scale, std::chars_format::fixed).ptr;
  // For x 10, y -4 and scale 0.5 this gives "10,-4,0.5".
  return std::to_string(placement.x) + "," + std::to_string(placement.y) + "," +
         std::string(scale, static_cast<std::size_t>(end - scale));
}

}  // namespace visage
