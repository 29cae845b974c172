#pragma once

#include <filesystem>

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

// Removes the temporary files in `folder` left by processes that no longer
// run; other files, and those of running processes, stay.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace visage
