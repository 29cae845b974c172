#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "imaging/failure.h"

namespace visage {

// Whether ReplaceFile makes its rename durable itself, or leaves that to a
// caller that replaces several files in one folder and syncs it once.
enum class FolderSync { kEach, kByCaller };

// Writes `parts` one after another to a new file in the folder of `file`,
// syncs it, renames it to `file`, replacing what was there, and (kEach) syncs
// the folder. An existing `file` without any write permission bit is refused with
// "Permission denied". On failure the new file is removed, `file` is left as it
// was, `error` (if given) names `file` and the system's reason, and the result
// is false.
bool ReplaceFile(const std::filesystem::path& file,
                 std::span<const std::span<const std::uint8_t>> parts, Failure* error,
                 FolderSync sync = FolderSync::kEach);

// Syncs `folder` (the current folder when empty), which makes the renames in
// it durable. File systems that cannot sync a folder are no failure. On
// failure `error` (if given) names the folder and the system's reason.
bool SyncFolder(const std::filesystem::path& folder, Failure* error);

// Test seam: from now on each file that ReplaceFile writes fails with "No space
// left on device" once `bytes` of its bytes are on disk; std::nullopt ends that.
void FailWritesAfterForTesting(std::optional<std::size_t> bytes);

// Test seam: ReplaceFile calls `hook` (when not null) once a temporary file
// holds all its bytes, before it is synced and renamed.
void OnTemporaryWrittenForTesting(void (*hook)());

}  // namespace visage
