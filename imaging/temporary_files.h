#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "imaging/file_descriptor.h"

namespace visage {

// Temporary files of the writers: ".visage-<pid>-<n>.tmp" beside the file
// they will become.

// Creates a new temporary file in `folder` and registers it, so that an
// interrupt (SIGINT, SIGTERM, Ctrl+C) removes it before the process ends. `temporary` gets its
// path, `registration` what ForgetTemporary needs. Invalid (errno set) when it cannot be created.
FileDescriptor CreateTemporary(const std::filesystem::path& folder,
                               std::filesystem::path& temporary, int& registration);

// Forgets a temporary that was renamed into place or removed.
void ForgetTemporary(int registration);

// Finishes what processes that no longer run left in `folder`: the renames
// of their commit records (commit_record.h) are done, then their temporary
// files removed. Other files, those of running processes and those a
// remaining record names, stay.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// The process id in the name of a writer's file, ".visage-<pid>-<n><suffix>",
// or 0 when the name is not one.
std::uint64_t WriterOf(const std::string& name, std::string_view suffix);

// Brackets renames that must all happen once begun: an interrupt arriving
// meanwhile ends the program only once the last such section has ended.
// BeginRenames is false, and nothing may be renamed, when the program is
// already ending.
bool BeginRenames();
void EndRenames();

}  // namespace visage
