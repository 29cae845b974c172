#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/file_descriptor.h"

namespace visage {

// Where a decoder reads a photo from: bytes in memory, or an open file read
// piece by piece through a small window, never whole. The decoders ask only
// for what they need, so a file longer than its picture (a padded tail, an
// unknown chunk skipped) costs nothing beyond its header reads.
class PhotoInput {
 public:
  explicit PhotoInput(std::span<const std::uint8_t> bytes);
  // `fd` stays the caller's; `length` is the file's length when opened.
  PhotoInput(NativeFile fd, std::uint64_t length);

  // Copies up to `size` bytes from the position and moves past them. Fewer
  // only at the end of the input or on an error of the system (failed()).
  std::size_t Read(std::uint8_t* out, std::size_t size);
  // Moves to `position`; reads beyond the end come up empty.
  void Seek(std::uint64_t position) { m_position = position; }

  std::uint64_t position() const { return m_position; }
  std::uint64_t length() const { return m_length; }
  // True once a read failed with an error of the system.
  bool failed() const { return m_failed; }

 private:
  bool FillWindow();

  std::span<const std::uint8_t> m_window;  // bytes at m_windowStart
  std::uint64_t m_windowStart = 0;
  std::uint64_t m_position = 0;
  std::uint64_t m_length = 0;
  NativeFile m_fd = kNoFile;
  bool m_failed = false;
  std::vector<std::uint8_t> m_buffer;  // the window's bytes when reading a file
};

}  // namespace visage
