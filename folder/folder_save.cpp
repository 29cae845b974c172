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
    jobs.push_back({index, row.path, row.number, row.placements, row.width, row.height});
  }
  return jobs;
}

std::optional<Failure> SaveOne(const SaveJob& job, const std::filesystem::path& folder) {
  const PortraitOrder order{job.source, job.number, job.placements,
                            RecordedSize{job.width, job.height, SizeRecord::kFaceSearch}};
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
    if (cancel) break;
    done(job, SaveOne(job, folder));
    ++ran;
  }
  return ran;
}

bool ManifestCanCarry(const std::string& source) {
  return source.find_first_of("\t\r\n") == std::string::npos;
}

std::string FolderManifestText(const FolderReview& review, std::vector<std::size_t>* byRecipe) {
  std::string text = "# source\tnumber\tX,Y,SCALE of kinds 32 to 36\n";
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  for (std::size_t i = 0; i < review.rows().size(); ++i) {
    const ReviewRow& row = review.row(i);
    if (!row.saved) continue;
    // The file the system opens for the row, as batch will resolve it again.
    const ResolvedSource resolved = ResolveSource(here, Utf8FromPath(row.path));
    const std::string source = Utf8FromPath(resolved.error.empty() ? resolved.path : row.path);
    if (!ManifestCanCarry(source)) {
      // A tab or a line break would split the line: the row is made again
      // from its recipe instead.
      if (byRecipe) byRecipe->push_back(i);
      continue;
    }
    text += source + "\t" + std::to_string(row.number);
    for (const Placement& placement : row.placements) text += "\t" + PlacementText(placement);
    text += "\n";
  }
  return text;
}

std::filesystem::path FolderManifestPath(const std::filesystem::path& outputFolder,
                                         const std::filesystem::path& pictureFolder) {
  std::filesystem::path name = pictureFolder.lexically_normal().filename();
  if (name.empty()) name = pictureFolder.lexically_normal().parent_path().filename();
  if (name.empty()) name = "folder";
  return outputFolder / (name.string() + ".tsv");
}

std::optional<Failure> WriteFolderManifest(const FolderReview& review,
                                           const std::filesystem::path& file,
                                           std::vector<std::size_t>* byRecipe) {
  if (!file.parent_path().empty())
    if (auto failure = EnsureOutputFolder(file.parent_path())) return failure;
  const std::string text = FolderManifestText(review, byRecipe);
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
  std::vector<std::size_t> byRecipe;
  if (const auto failure = WriteFolderManifest(review, manifest, &byRecipe)) {
    summary += "\n清单未能写入：" + failure->file + "：" + failure->reason;
  } else {
    summary += "\n清单：" + manifest.string();
    for (const std::size_t i : byRecipe) {
      const ReviewRow& row = review.row(i);
      summary += "\n清单未列出 " + EscapedName(row.name) + "（文件名含制表符或换行），由配方 " +
                 RecipePath(review.outputFolder(), row.number).string() + " 重做";
    }
  }
  return summary;
}

std::string EscapedName(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    if (c == '\t')
      shown += "\\t";
    else if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else
      shown += c;
  }
  return shown;
}

std::string PlacementText(const Placement& placement) {
  // Shortest fixed notation that reads back to the same float: no exponent,
  // which the manifest reader does not take.
  char scale[64];
  const char* end =
      std::to_chars(scale, scale + sizeof scale, placement.scale, std::chars_format::fixed).ptr;
  return std::to_string(placement.x) + "," + std::to_string(placement.y) + "," +
         std::string(scale, static_cast<std::size_t>(end - scale));
}

}  // namespace visage
