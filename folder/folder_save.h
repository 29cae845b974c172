#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folder/folder_review.h"
#include "imaging/failure.h"

namespace visage {

// One portrait of a folder to write: what its row held when "save all" began.
struct SaveJob {
  std::size_t row = 0;
  std::filesystem::path source;
  std::int32_t number = 1;
  Placements placements{};
  std::int32_t width = 0;  // of the picture the placements were made for
  std::int32_t height = 0;
};

// The jobs of the rows `plan` writes, in its order.
std::vector<SaveJob> SaveJobsOf(const FolderReview& review, const SaveAllPlan& plan);

// Writes one portrait into `folder`: its five files, then its recipe in
// `folder`/recipes. The source is read again and refused when its size is no
// longer the one the placements were made for. The failure names the file at
// fault and why.
std::optional<Failure> SaveOne(const SaveJob& job, const std::filesystem::path& folder);

// Writes the jobs one after another on the calling thread, calling `done`
// after each with its failure, if any; a failure stops nothing. Stops between
// two portraits once `cancel` is set, so every portrait written is whole.
// Returns how many jobs ran.
std::size_t SaveJobs(
    const std::vector<SaveJob>& jobs, const std::filesystem::path& folder,
    const std::atomic<bool>& cancel,
    const std::function<void(const SaveJob&, const std::optional<Failure>&)>& done);

// The folder's manifest, as batch reads it: a line for each saved row
// (absolute source, number, the five placements), so the folder can be made
// again without the window.
std::string FolderManifestText(const FolderReview& review);

// Where "save all" keeps the manifest of the pictures of `pictureFolder`:
// `outputFolder`/NAME.tsv, NAME the picture folder's own name.
std::filesystem::path FolderManifestPath(const std::filesystem::path& outputFolder,
                                         const std::filesystem::path& pictureFolder);

// Writes FolderManifestText to `file` through a temporary file; the failure
// names the file and why.
std::optional<Failure> WriteFolderManifest(const FolderReview& review,
                                           const std::filesystem::path& file);

// Ends a "全部保存": writes the folder's manifest beside the portraits and
// returns the summary for the status line: how many were saved (and that it
// was cancelled), the rows left unsaved and why, each failure, and where the
// manifest went or why it could not be written.
std::string FinishSaveAll(const FolderReview& review, const std::filesystem::path& pictureFolder,
                          std::size_t saved, bool cancelled,
                          const std::vector<std::string>& failures);

// "X,Y,SCALE", the scale in the shortest fixed-point text that reads back to
// the same float (no exponent).
std::string PlacementText(const Placement& placement);

}  // namespace visage
