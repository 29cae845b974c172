/*
 * Implements the file reading interface with POSIX calls. Opening checks the type on the
 * descriptor it already holds, not on the path, so the file checked is the file read. Reads name
 * their offset and leave the descriptor's position alone; a loop around each call absorbs
 * interruptions and short reads until the request is filled, the file ends or the system reports
 * an error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <system_error>

#include "imaging/file_io.h"

namespace visage {
namespace {

int Descriptor(NativeFile file) { return static_cast<int>(file); }

NativeFile OpenForReading(const std::filesystem::path& path) {
  // Non-blocking, so that opening a pipe cannot hang; it is refused after.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

}  // namespace

int CloseNativeFile(NativeFile file) { return ::close(Descriptor(file)) == 0 ? 0 : errno; }

FileDescriptor OpenRegularFileForReading(const std::filesystem::path& path, std::uint64_t& length) {
  FileDescriptor file(OpenForReading(path));
  struct stat info {};
  if (!file.valid() || ::fstat(Descriptor(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    return FileDescriptor(kNoFile);
  }
  length = static_cast<std::uint64_t>(info.st_size);
  return file;
}

std::string ReadRefusalReason(const std::filesystem::path& path) {
  FileDescriptor file(OpenForReading(path));
  struct stat info {};
  // Relies on errno from the call that failed, with nothing run in between.
  if (!file.valid() || ::fstat(Descriptor(file.get()), &info) != 0) return SystemReason(errno);
  if (S_ISDIR(info.st_mode)) return SystemReason(EISDIR);
  if (!S_ISREG(info.st_mode)) return "不是普通文件";
  return {};
}

std::ptrdiff_t ReadAt(NativeFile fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(Descriptor(fd), data + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // Zero means the end of the file, so the caller gets a short count rather than an error.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::ptrdiff_t>(done);
}

bool ReadFullyAt(NativeFile fd, ReadPart* parts, int count, std::uint64_t offset) {
  std::array<iovec, IOV_MAX> vectors;
  while (count > 0) {
    const int batch = std::min(count, IOV_MAX);
    // Rebuilt on each pass because the code below advances and trims parts; only the first batch
    // entries are filled and passed.
    for (int i = 0; i < batch; ++i) vectors[i] = {parts[i].data, parts[i].size};
    const ssize_t got = ::preadv(Descriptor(fd), vectors.data(), batch, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    offset += static_cast<std::uint64_t>(got);
    // Skip the buffers filled, then trim the one filled in part.
    auto left = static_cast<std::size_t>(got);
    // If 5000 bytes arrive for two buffers of 4096, the first is dropped and the second keeps 3192
    // bytes to fill, starting at 904.
    while (count > 0 && left >= parts->size) {
      left -= parts->size;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->data = static_cast<std::uint8_t*>(parts->data) + left;
      parts->size -= left;
    }
  }
  return true;
}

}  // namespace visage
