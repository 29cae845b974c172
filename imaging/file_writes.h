#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "imaging/file_descriptor.h"

// The system calls behind the writers (replace_file.cpp, temporary_files.cpp),
// one file per system. Errors are errno values; Windows errors are mapped to
// the nearest one.
namespace visage {

// EISDIR when a folder stands at `file`, EACCES when `file` is a read-only
// regular file (no write permission bit, or Windows' read-only attribute);
// else 0. Either would make the rename that replaces `file` fail or surprise.
int UnreplaceableError(const std::filesystem::path& file);

// Creates `file`, which must not exist yet, for writing. Invalid with errno
// set on failure (EEXIST when it exists).
FileDescriptor CreateNewFile(const std::filesystem::path& file);

// Writes some of `size` bytes; `written` gets how many. 0 or the errno value.
int WriteSome(NativeFile file, const std::uint8_t* data, std::size_t size, std::size_t& written);

// Makes the file's bytes durable. 0 or the errno value.
int SyncFile(NativeFile file);

// Makes the renames in `folder` durable (the current folder when empty);
// systems and file systems that cannot sync a folder are no failure.
int SyncFolderError(const std::filesystem::path& folder);

// Renames `from` to `to`, replacing a file there, in one step. 0 or the errno value.
int RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Waits about a millisecond; safe in a signal handler.
void PauseOneMillisecond();

// Removes a file, whatever the outcome; safe in a signal handler.
void RemoveFileNow(const std::filesystem::path::value_type* file);

// This process's id, and whether a process with the id `pid` runs.
std::uint64_t CurrentProcessId();
bool ProcessRuns(std::uint64_t pid);

// Calls `cleanup` when the user interrupts the program (Ctrl+C, SIGINT,
// SIGTERM); only where nobody else handles the interrupt. When `cleanup`
// returns true the program then ends as it would have without it; when false
// it goes on until EndAsInterrupted ends it. `cleanup` must be safe in a
// signal handler.
void CallOnInterrupt(bool (*cleanup)());

// Ends the program as the interrupt whose ending `cleanup` put off would have.
[[noreturn]] void EndAsInterrupted();

}  // namespace visage
