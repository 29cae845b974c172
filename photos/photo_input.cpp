/*
 * Serves reads from one window of bytes. For memory the window is the whole input; for a file,
 * Read refills it at the current position or, for large requests, bypasses it. Seek only changes
 * the position, so the next Read finds out whether the window still covers it.
 */
#include "photos/photo_input.h"

#include <algorithm>
#include <cstring>

#include "imaging/file_io.h"

namespace visage {
namespace {

// Reads of a file go through a window of this size; larger ones go straight
// to the caller's buffer.
constexpr std::size_t kWindowBytes = std::size_t{64} << 10;

}  // namespace

PhotoInput::PhotoInput(std::span<const std::uint8_t> bytes)
    : m_window(bytes), m_length(bytes.size()) {}

PhotoInput::PhotoInput(NativeFile fd, std::uint64_t length) : m_length(length), m_fd(fd) {}

bool PhotoInput::FillWindow() {
  // Memory input ends here, and so does a file after its first error: m_failed is never reset.
  if (m_fd == kNoFile || m_failed) return false;
  m_buffer.resize(kWindowBytes);
  const std::ptrdiff_t got = ReadAt(m_fd, m_buffer.data(), m_buffer.size(), m_position);
  if (got < 0) m_failed = true;
  m_windowStart = m_position;
  // At the end or on an error the window becomes empty, so Read cannot serve stale bytes.
  m_window = {m_buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0};
  return got > 0;
}

std::size_t PhotoInput::Read(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t windowEnd = m_windowStart + m_window.size();
    if (m_position >= m_windowStart && m_position < windowEnd) {
      const auto at = static_cast<std::size_t>(m_position - m_windowStart);
      const std::size_t n = std::min(size - done, m_window.size() - at);
      std::memcpy(out + done, m_window.data() + at, n);
      done += n;
      m_position += n;
    } else if (m_fd != kNoFile && !m_failed && size - done >= kWindowBytes) {
      // May return less than asked; the loop then carries on with the rest, through the window
      // once under 64 KiB remain.
      const std::ptrdiff_t got = ReadAt(m_fd, out + done, size - done, m_position);
      if (got < 0) m_failed = true;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
      m_position += static_cast<std::uint64_t>(got);
    } else if (!FillWindow()) {
      break;
    }
  }
  return done;
}

}  // namespace visage
