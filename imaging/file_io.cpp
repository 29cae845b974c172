/*
 * Opens regular files and reads at explicit offsets, so no read depends on or moves a shared file
 * position. The two readers repeat their system call after an interruption or a short read, and
 * differ at the end of the file: ReadAt returns what it got, ReadFullyAt fails.
 */
#include "imaging/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

namespace visage {

FileDescriptor OpenRegularFileForReading(const std::filesystem::path& path, std::uint64_t& length) {
  // Non-blocking, so that opening a pipe cannot hang; it is refused below.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return FileDescriptor(-1);
  }
  length = static_cast<std::uint64_t>(info.st_size);
  return file;
}

std::string ReadRefusalReason(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0) {
    // The test short-circuits, so errno comes from whichever of open and fstat failed.
    return std::generic_category().message(errno);
  }
  if (S_ISDIR(info.st_mode)) return std::generic_category().message(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  return {};
}

std::ptrdiff_t ReadAt(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::ptrdiff_t>(done);
}

bool ReadFullyAt(int fd, iovec* parts, int count, std::uint64_t offset) {
  while (count > 0) {
    // One preadv takes at most IOV_MAX buffers; the loop comes back for the rest.
    const ssize_t got = ::preadv(fd, parts, std::min(count, IOV_MAX), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    offset += static_cast<std::uint64_t>(got);
    // Skip the buffers filled, then trim the one filled in part.
    auto left = static_cast<std::size_t>(got);
    // With buffers of 100 and 50 bytes and 120 read, the first is skipped and 20 are left over, so
    // the second starts 20 bytes in with 30 to go.
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<std::uint8_t*>(parts->iov_base) + left;
      parts->iov_len -= left;
    }
  }
  return true;
}

}  // namespace visage
