#include "imaging/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

#include "imaging/file_descriptor.h"
#include "imaging/temporary_files.h"

namespace visage {
namespace {

constexpr std::size_t kNoLimit = SIZE_MAX;
std::atomic<std::size_t> g_writeLimit{kNoLimit};
std::atomic<void (*)()> g_writtenHook{nullptr};

bool Fail(Failure* error, const std::filesystem::path& file, int err) {
  if (error != nullptr) *error = {file.string(), std::generic_category().message(err)};
  return false;
}

// An existing file without any write permission bit is read-only: refused as
// opening it for writing would be, rather than replaced by the rename.
int RefuseReadOnly(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  return S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0 ? EACCES : 0;
}

// Makes the renames in `folder` durable. File systems that cannot sync a
// folder say EINVAL; that is no failure of the save.
int SyncFolderError(const std::filesystem::path& folder) {
  FileDescriptor dir(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return errno;
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

// Writes all of `bytes`; returns 0 or the errno value. `written` counts the
// file's bytes so far, for the test seam.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, std::size_t& written) {
  const std::size_t limit = g_writeLimit.load(std::memory_order_relaxed);
  while (!bytes.empty()) {
    if (written >= limit) return ENOSPC;
    const std::size_t chunk =
        limit == kNoLimit ? bytes.size() : std::min(bytes.size(), limit - written);
    const ssize_t done = ::write(fd, bytes.data(), chunk);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    written += static_cast<std::size_t>(done);
    bytes = bytes.subspan(static_cast<std::size_t>(done));
  }
  return 0;
}

}  // namespace

StagedFile::~StagedFile() {
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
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
  if (const int err = RefuseReadOnly(file)) return Fail(error, file, err);
  std::filesystem::path temporary;
  FileDescriptor out = CreateTemporary(file.parent_path(), temporary, m_registration);
  if (!out.valid()) return Fail(error, file, errno);
  m_temporary = std::move(temporary);
  int err = 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < parts.size() && err == 0; ++i) {
    err = WriteAll(out.get(), parts[i], written);
  }
  if (auto hook = g_writtenHook.load(); err == 0 && hook != nullptr) hook();
  if (err == 0 && ::fsync(out.get()) != 0) err = errno;
  const int closeErr = out.Close();  // some file systems report a failed write only here
  if (err == 0) err = closeErr;
  if (err == 0) return true;
  ::unlink(m_temporary.c_str());
  Forget();
  return Fail(error, file, err);
}

bool StagedFile::Place(Failure* error, FolderSync sync) {
  int err = std::rename(m_temporary.c_str(), m_file.c_str()) == 0 ? 0 : errno;
  if (err != 0) ::unlink(m_temporary.c_str());
  Forget();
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
