#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "imaging/file_descriptor.h"

namespace visage {

// Opens an existing regular file for reading only; invalid on failure, also
// for folders, devices and pipes (never waiting for a pipe's writer).
// `length` gets the file's length.
FileDescriptor OpenRegularFileForReading(const std::filesystem::path& path, std::uint64_t& length);

// Why OpenRegularFileForReading refuses `path`: the system's reason (e.g. "No
// such file or directory", "Is a directory", "Permission denied") or "not a
// regular file"; empty when it would open.
std::string ReadRefusalReason(const std::filesystem::path& path);

// Reads up to `size` bytes at `offset`, stopping early only at the end of the
// file. Returns the count read, or -1 on an error of the system.
std::ptrdiff_t ReadAt(NativeFile fd, std::uint8_t* data, std::size_t size, std::uint64_t offset);

// One buffer of a scattered read.
struct ReadPart {
  void* data;
  std::size_t size;
};

// Fills the `count` buffers of `parts` one after another from `offset`; false
// on an error or when the file ends first. `parts` is used up on the way.
bool ReadFullyAt(NativeFile fd, ReadPart* parts, int count, std::uint64_t offset);

// Why the system refused a read or a write, in Chinese and the same on every
// system, without the path (the caller names it once): the common reasons
// from a table (e.g. "磁盘已满"), any other as the system words it, with its
// number. Windows errors reach it mapped to errno values.
std::string SystemReason(int err);
std::string SystemReason(const std::error_code& error);

}  // namespace visage
