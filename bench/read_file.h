#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace visage::bench {

// Reads the first `size` bytes of the file into `into` with plain reads, the
// least any decoder must do to see its file.
inline void ReadFileInto(const std::filesystem::path& path, std::uint8_t* into, std::size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t done = 0;
  while (fd >= 0 && done < size) {
    const ssize_t got = ::read(fd, into + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace visage::bench
