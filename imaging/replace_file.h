#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "imaging/failure.h"

namespace visage {

// Whether a rename is made durable at once, or left to a caller that replaces
// several files in one folder and syncs it once.
enum class FolderSync { kEach, kByCaller };

// A new file written and synced under a temporary name in the folder of the
// file it will replace, waiting to be renamed into place. Several can be
// staged at once, and placed in the order the caller wants. One destroyed
// unplaced removes its temporary.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Writes `parts` one after another to a new temporary file beside `file`
  // and syncs it. Refuses as ReplaceFile does; on failure nothing is left
  // behind and `error` (if given) names `file` and the reason.
  bool Write(const std::filesystem::path& file,
             std::span<const std::span<const std::uint8_t>> parts, Failure* error);

  // Renames the written file to its name, replacing what was there, and
  // (kEach) syncs the folder. On failure the temporary is removed and `error`
  // (if given) names the file and the reason.
  bool Place(Failure* error, FolderSync sync);

  // The file it will become, and its temporary (empty unless written and not yet placed).
  const std::filesystem::path& file() const { return m_file; }
  const std::filesystem::path& temporary() const { return m_temporary; }

 private:
  void Forget();

  std::filesystem::path m_file;
  std::filesystem::path m_temporary;  // empty unless written and not yet placed
  int m_registration = -1;
};

// Writes `parts` one after another to a new file in the folder of `file`,
// syncs it, renames it to `file`, replacing what was there, and syncs the
// folder: a StagedFile written and placed at once. An existing read-only `file` (no write
// permission bit, or Windows' read-only attribute) is refused with "Permission denied", a
// folder at its name with "Is a directory". On failure the new file is removed, `file` is left as
// it was, `error` (if given) names `file` and the system's reason, and the result is false.
bool ReplaceFile(const std::filesystem::path& file,
                 std::span<const std::span<const std::uint8_t>> parts, Failure* error);

// Syncs `folder` (the current folder when empty), which makes the renames in
// it durable. File systems that cannot sync a folder are no failure. On
// failure `error` (if given) names the folder and the system's reason.
bool SyncFolder(const std::filesystem::path& folder, Failure* error);

// Test seam: from now on each file that is written here fails with "No space
// left on device" once `bytes` of its bytes are on disk; std::nullopt ends that.
void FailWritesAfterForTesting(std::optional<std::size_t> bytes);

// Test seam: `hook` (when not null) is called once a temporary file holds all
// its bytes, before it is synced and renamed.
void OnTemporaryWrittenForTesting(void (*hook)());

}  // namespace visage
