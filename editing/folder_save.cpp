/*
 * Saves many reviewed portraits in one run and records them in a tab-separated manifest.
 * SaveJobsOf turns the planned rows into jobs, SaveJobs runs them in order, and SaveOne takes each
 * from its source file to the exported files and recipe. The manifest is built separately, from
 * the review's rows that are marked saved. Failures come back as values, and an empty optional
 * means success.
 */
#include "editing/folder_save.h"

#include <charconv>

#include "editing/recipe.h"
#include "editing/saved_files.h"
#include "editing/source_picture.h"
#include "imaging/replace_file.h"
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
  SourcePicture picture;
  if (auto failure = LoadSourcePicture(job.source, picture, /*alphaImage=*/false)) return failure;
  const ByteBuffer& bmp = picture.colorBmp;
  const raster::Image color = raster::Image::FromBmp32(
      bmp.data(), bmp.size(), raster::ImageTone::kColour, raster::ImageReuse::kOneShot);
  // The placements belong to the size the picture had when its row was made, so on a resized
  // source they would frame the wrong part. The test comes before the folder is created, so such a
  // job writes nothing.
  if (color.width() != job.width || color.height() != job.height) {
    return Failure{job.source.string(), "尺寸已改变：查找人脸时为 " + std::to_string(job.width) +
                                            " × " + std::to_string(job.height) + "，现在为 " +
                                            std::to_string(color.width()) + " × " +
                                            std::to_string(color.height())};
  }
  if (auto failure = EnsureOutputFolder(folder)) return failure;
  const raster::Image alpha = AlphaImageOf(picture, color, raster::ImageReuse::kOneShot);
  const PortraitSource source{color, alpha, picture.opaque};
  if (auto failure = ExportPortrait(source, StandardKinds(), BuiltInMasks(), job.placements,
                                    job.number, folder))
    return failure;
  // Comes last, so a recipe is written only after the export succeeded. If it fails, the job
  // counts as failed although the portrait files are already in place.
  Recipe recipe{job.source, job.width, job.height, job.number, job.placements};
  const std::filesystem::path file = RecipePath(folder, job.number);
  std::string reason;
  if (!WriteRecipe(recipe, file, reason)) return Failure{file.string(), reason};
  return std::nullopt;
}

std::size_t SaveJobs(
    const std::vector<SaveJob>& jobs, const std::filesystem::path& folder,
    const std::atomic<bool>& cancel,
    const std::function<void(const SaveJob&, const std::optional<Failure>&)>& done) {
  std::size_t ran = 0;
  for (const SaveJob& job : jobs) {
    // Looked at between jobs only: a job that has begun runs to its end and is reported. A failed
    // job does not stop the loop and is included in the returned count.
    if (cancel) break;
    done(job, SaveOne(job, folder));
    ++ran;
  }
  return ran;
}

std::string FolderManifestText(const FolderReview& review) {
  std::string text = "# source\tnumber\tX,Y,SCALE of kinds 32 to 36\n";
  for (const ReviewRow& row : review.rows()) {
    if (!row.saved) continue;
    std::error_code error;
    const std::filesystem::path source = std::filesystem::absolute(row.path, error);
    text +=
        (error ? row.path : source).lexically_normal().string() + "\t" + std::to_string(row.number);
    for (const Placement& placement : row.placements) text += "\t" + PlacementText(placement);
    text += "\n";
  }
  return text;
}

std::filesystem::path FolderManifestPath(const std::filesystem::path& outputFolder,
                                         const std::filesystem::path& pictureFolder) {
  std::filesystem::path name = pictureFolder.lexically_normal().filename();
  // A trailing slash leaves the file name empty, so "photos/cats/" takes "cats" from its parent
  // path and gives "cats.tsv". A bare root has no name at all and gives "folder.tsv".
  if (name.empty()) name = pictureFolder.lexically_normal().parent_path().filename();
  if (name.empty()) name = "folder";
  return outputFolder / (name.string() + ".tsv");
}

std::optional<Failure> WriteFolderManifest(const FolderReview& review,
                                           const std::filesystem::path& file) {
  if (!file.parent_path().empty())
    if (auto failure = EnsureOutputFolder(file.parent_path())) return failure;
  const std::string text = FolderManifestText(review);
  const std::span<const std::uint8_t> parts[] = {
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
  Failure failure;
  if (!ReplaceFile(file, parts, &failure)) return failure;
  return std::nullopt;
}

std::string PlacementText(const Placement& placement) {
  // Shortest fixed notation that reads back to the same float: no exponent,
  // which the manifest reader does not take.
  char scale[64];
  // to_chars writes no terminating zero, so the length comes from `end`. For x -12, y 30 and scale
  // 0.5 the result is "-12,30,0.5".
  const char* end =
      std::to_chars(scale, scale + sizeof scale, placement.scale, std::chars_format::fixed).ptr;
  return std::to_string(placement.x) + "," + std::to_string(placement.y) + "," +
         std::string(scale, static_cast<std::size_t>(end - scale));
}

}  // namespace visage
