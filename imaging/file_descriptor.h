#pragma once

#include <cstdint>

namespace visage {

// The system's name for an open file: a descriptor on POSIX systems, a HANDLE
// on Windows. Both fit, and -1 is no file on both.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// Closes `file`: 0, or the errno value of the failure.
int CloseNativeFile(NativeFile file);

// Owns an open file and closes it when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(NativeFile fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (valid()) CloseNativeFile(m_fd);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = kNoFile; }
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  NativeFile get() const { return m_fd; }
  bool valid() const { return m_fd != kNoFile; }
  // Closes now and reports what closing said: 0, or the errno value.
  int Close() {
    const int result = CloseNativeFile(m_fd);
    m_fd = kNoFile;
    return result;
  }

 private:
  NativeFile m_fd;
};

}  // namespace visage
