#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "imaging/failure.h"

namespace visage {

// A commit record: the renames (temporary -> final name, both in one folder)
// that make a set of staged files the new files at once. It is written and
// synced before the first rename and removed after the last, so that when
// the process dies between them the next writer in the folder finishes the
// renames: the set is placed whole, never mixed with the files it replaces.
// Named ".visage-<pid>-<n>.commit"; one line "visage-commit 1", a line
// "<temporary>\t<final>" per rename (UTF-8 names), then "end".
struct PendingRename {
  std::filesystem::path temporary;  // names in the record's folder
  std::filesystem::path final;
};

// Writes the record for `renames` into `folder`, syncs it and the folder;
// `record` gets its path. On failure `error` names the record and the reason.
bool WriteCommitRecord(const std::filesystem::path& folder, std::span<const PendingRename> renames,
                       std::filesystem::path& record, Failure* error);

// The renames of the record at `record`; empty when it is not one whole
// record of the process named in its file name, whose temporaries are that
// process's and whose names stay in the folder.
std::vector<PendingRename> ReadCommitRecord(const std::filesystem::path& record);

// Finishes the records in `folder` of processes that no longer run: each
// temporary still there is renamed to its final name, the folder synced and
// the record removed. `named` gets the temporaries named by the records that
// stay: those of running processes, and those whose renames failed.
void FinishDeadCommits(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& named);

}  // namespace visage
