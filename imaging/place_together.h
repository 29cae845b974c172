#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "imaging/failure.h"
#include "imaging/replace_file.h"

namespace visage {

struct PlaceTogetherFailure {
  Failure error;
  int placed;  // how many of the files were renamed into place before it
};

// Renames `files` (all written and synced, all in `folder`) into place in
// their order, as one: a commit record naming them is written first and
// removed after the last rename, so that a process that dies on the way is
// finished by the next writer in the folder (RemoveStaleTemporaries), and an
// interrupt arriving meanwhile ends the program only after the last rename.
// The folder is synced. A rename that fails (rare: the checks ran while
// staging) ends the placing; the files placed before it stay.
std::optional<PlaceTogetherFailure> PlaceTogether(std::span<StagedFile> files,
                                                  const std::filesystem::path& folder);

// Test seam: `hook` (when not null) is called after each rename with the
// count of files placed so far.
void OnPlacedForTesting(void (*hook)(int placed));

}  // namespace visage
