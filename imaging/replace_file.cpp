#include "imaging/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

#include "imaging/file_descriptor.h"

namespace visage {
namespace {

constexpr std::size_t kNoLimit = SIZE_MAX;
std::atomic<std::size_t> g_writeLimit{kNoLimit};
std::atomic<unsigned> g_temporaryCount{0};

bool Fail(Failure* error, const std::filesystem::path& file, int err) {
  if (error != nullptr) *error = {file.string(), std::generic_category().message(err)};
  return false;
}

// A new, hidden file beside `file`: the same folder keeps the rename on one
// file system, and the process id and a count keep writers apart.
FileDescriptor CreateTemporary(const std::filesystem::path& file,
                               std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = file.parent_path() / (".visage-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(g_temporaryCount.fetch_add(1)) + ".tmp");
    FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.valid() || errno != EEXIST) return out;
  }
  errno = EEXIST;
  return FileDescriptor(-1);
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

bool ReplaceFile(const std::filesystem::path& file,
                 std::span<const std::span<const std::uint8_t>> parts, Failure* error) {
  std::filesystem::path temporary;
  FileDescriptor out = CreateTemporary(file, temporary);
  if (!out.valid()) return Fail(error, file, errno);
  int err = 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < parts.size() && err == 0; ++i) {
    err = WriteAll(out.get(), parts[i], written);
  }
  const int closeErr = out.Close();  // some file systems report a failed write only here
  if (err == 0) err = closeErr;
  if (err == 0 && std::rename(temporary.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    return Fail(error, file, err);
  }
  return true;
}

void FailWritesAfterForTesting(std::optional<std::size_t> bytes) {
  g_writeLimit.store(bytes.value_or(kNoLimit), std::memory_order_relaxed);
}

}  // namespace visage
