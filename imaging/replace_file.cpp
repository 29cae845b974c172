/*
 * Replaces files by writing a temporary beside the target, syncing it and renaming it over the
 * target. A StagedFile goes through Write and then Place, and holds a temporary name and a
 * registration only in between; Forget drops both. Errors travel as errno values until Fail turns
 * them into a Failure. ReplaceFile does both steps at once, while a caller with several files can
 * stage them all first and sync the folder once.
 */
#include "imaging/replace_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "imaging/file_descriptor.h"
#include "imaging/file_io.h"
#include "imaging/file_writes.h"
#include "imaging/temporary_files.h"

namespace visage {
namespace {

constexpr std::size_t kNoLimit = SIZE_MAX;
std::atomic<std::size_t> g_writeLimit{kNoLimit};
std::atomic<void (*)()> g_writtenHook{nullptr};

// Returns false so that callers can report and return in one statement.
bool Fail(Failure* error, const std::filesystem::path& file, int err) {
  if (error != nullptr) *error = {file.string(), SystemReason(err)};
  return false;
}

// Writes all of `bytes`; returns 0 or the errno value. `written` counts the
// file's bytes so far, for the test seam.
int WriteAll(NativeFile fd, std::span<const std::uint8_t> bytes, std::size_t& written) {
  const std::size_t limit = g_writeLimit.load(std::memory_order_relaxed);
  while (!bytes.empty()) {
    // `written` runs on across parts. With a limit of 10 and two parts of 8 bytes, the second part
    // gets 2 bytes in and then fails here.
    if (written >= limit) return ENOSPC;
    const std::size_t chunk =
        limit == kNoLimit ? bytes.size() : std::min(bytes.size(), limit - written);
    std::size_t done = 0;
    if (const int err = WriteSome(fd, bytes.data(), chunk, done)) return err;
    written += done;
    // A write may take fewer bytes than asked; the loop goes on with the rest.
    bytes = bytes.subspan(done);
  }
  return 0;
}

}  // namespace

StagedFile::~StagedFile() {
  // Removed before it is forgotten, so that the temporary stays registered as long as it may
  // exist.
  if (!m_temporary.empty()) RemoveFileNow(m_temporary.c_str());
  Forget();
}

void StagedFile::Forget() {
  m_temporary.clear();
  ForgetTemporary(m_registration);
  m_registration = -1;
}

bool StagedFile::Write(const std::filesystem::path& file,
                       std::span<const std::span<const std::uint8_t>> parts, Failure* error) {
  m_file = file;
  // What the rename could not replace is refused before anything is written.
  if (const int err = UnreplaceableError(file)) return Fail(error, file, err);
  std::filesystem::path temporary;
  FileDescriptor out = CreateTemporary(file.parent_path(), temporary, m_registration);
  if (!out.valid()) return Fail(error, file, errno);
  // Set only once the file exists, so the destructor has nothing to remove after a failed
  // creation.
  m_temporary = std::move(temporary);
  int err = 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < parts.size() && err == 0; ++i) {
    err = WriteAll(out.get(), parts[i], written);
  }
  if (auto hook = g_writtenHook.load(); err == 0 && hook != nullptr) hook();
  // Synced before any rename: otherwise a crash could leave the final name on a file whose data
  // never reached the disk.
  if (err == 0) err = SyncFile(out.get());
  const int closeErr = out.Close();  // some file systems report a failed write only here
  // The first error is kept, as the close runs even after a failed write.
  if (err == 0) err = closeErr;
  if (err == 0) return true;
  RemoveFileNow(m_temporary.c_str());
  Forget();
  return Fail(error, file, err);
}

bool StagedFile::Place(Failure* error, FolderSync sync) {
  int err = RenameReplacing(m_temporary, m_file);
  if (err != 0) RemoveFileNow(m_temporary.c_str());
  Forget();
  // Forget clears the temporary but not m_file, which is still needed here.
  if (err == 0 && sync == FolderSync::kEach) err = SyncFolderError(m_file.parent_path());
  return err == 0 || Fail(error, m_file, err);
}

bool ReplaceFile(const std::filesystem::path& file,
                 std::span<const std::span<const std::uint8_t>> parts, Failure* error) {
  StagedFile staged;
  return staged.Write(file, parts, error) && staged.Place(error, FolderSync::kEach);
}

bool SyncFolder(const std::filesystem::path& folder, Failure* error) {
  const int err = SyncFolderError(folder);
  return err == 0 || Fail(error, folder.empty() ? "." : folder, err);
}

void FailWritesAfterForTesting(std::optional<std::size_t> bytes) {
  g_writeLimit.store(bytes.value_or(kNoLimit), std::memory_order_relaxed);
}

void OnTemporaryWrittenForTesting(void (*hook)()) { g_writtenHook.store(hook); }

}  // namespace visage
