#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace visage::placing {

// A whole regular file's bytes, read-only and mapped: the system shares the
// pages of one file between processes and makes resident only those
// touched. One file per system (mapped_file_*.cpp).
class MappedFile {
 public:
  // Null when `path` is no regular file or cannot be read.
  static std::unique_ptr<MappedFile> Open(const std::filesystem::path& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::uint8_t> bytes() const { return {m_data, m_size}; }

 private:
  MappedFile() = default;

  const std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  bool m_mapped = false;
};

}  // namespace visage::placing
