/*
 * Places a batch of staged files as one section between BeginRenames and EndRenames. Inside it the
 * commit record is written, the files are renamed in order, the folder is synced once and the
 * record is removed. A failed rename stops the later ones, but the sync and the removal still run.
 */
#include "imaging/place_together.h"

#include <atomic>
#include <cerrno>
#include <system_error>
#include <vector>

#include "imaging/commit_record.h"
#include "imaging/file_io.h"
#include "imaging/temporary_files.h"

namespace visage {
namespace {

std::atomic<void (*)(int)> g_placedHook{nullptr};

// The renames, the record's, and the folder's sync: the section an
// interrupt waits for.
std::optional<PlaceTogetherFailure> PlaceRecorded(std::span<StagedFile> files,
                                                  const std::filesystem::path& folder) {
  // Collected before the first Place, which clears a file's temporary name.
  std::vector<PendingRename> renames;
  for (const StagedFile& file : files) {
    renames.push_back({file.temporary().filename(), file.file().filename()});
  }
  std::filesystem::path record;
  Failure error;
  if (!WriteCommitRecord(folder, renames, record, &error)) return PlaceTogetherFailure{error, 0};
  std::optional<PlaceTogetherFailure> failure;
  for (std::size_t i = 0; i < files.size() && !failure; ++i) {
    if (!files[i].Place(&error, FolderSync::kByCaller)) {
      // The index equals the count placed before it: if the third file fails, i is 2.
      failure = PlaceTogetherFailure{error, static_cast<int>(i)};
    } else if (auto hook = g_placedHook.load()) {
      hook(static_cast<int>(i + 1));
    }
  }
  const int placed = failure ? failure->placed : static_cast<int>(files.size());
  // A rename's failure takes precedence over the sync's.
  if (!SyncFolder(folder, &error) && !failure) failure = PlaceTogetherFailure{error, placed};
  // Once the renames are durable the record has done its work.
  std::error_code ignored;
  // The error_code overload does not throw, so a failed removal cannot skip EndRenames.
  std::filesystem::remove(record, ignored);
  return failure;
}

}  // namespace

std::optional<PlaceTogetherFailure> PlaceTogether(std::span<StagedFile> files,
                                                  const std::filesystem::path& folder) {
  if (!BeginRenames()) {
    return PlaceTogetherFailure{{folder.string(), SystemReason(EINTR)}, 0};
  }
  std::optional<PlaceTogetherFailure> failure = PlaceRecorded(files, folder);
  EndRenames();
  return failure;
}

void OnPlacedForTesting(void (*hook)(int placed)) { g_placedHook.store(hook); }

}  // namespace visage
