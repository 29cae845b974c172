// Mapped: every process that maps the file shares its pages, and only the
// pages touched become resident. The file stays open for reading and
// deleting by others, so a newer copy can be renamed over it meanwhile.
#include <windows.h>

#include <cstdint>

#include "placing/mapped_file.h"

namespace visage::placing {
namespace {

// Null when `path` is no regular file of a size that fits in memory.
HANDLE OpenMapping(const std::filesystem::path& path, std::size_t& size) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length{};
  HANDLE mapping = nullptr;
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &length) &&
      length.QuadPart > 0 && static_cast<std::uint64_t>(length.QuadPart) <= SIZE_MAX) {
    size = static_cast<std::size_t>(length.QuadPart);
    mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  }
  ::CloseHandle(file);  // the mapping keeps the file open
  return mapping;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
  std::size_t size = 0;
  const HANDLE mapping = OpenMapping(path, size);
  if (mapping == nullptr) return nullptr;
  const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ::CloseHandle(mapping);  // the view keeps the mapping
  if (view == nullptr) return nullptr;
  std::unique_ptr<MappedFile> mapped(new MappedFile);
  mapped->m_data = static_cast<const std::uint8_t*>(view);
  mapped->m_size = size;
  mapped->m_mapped = true;
  return mapped;
}

MappedFile::~MappedFile() {
  if (m_mapped) ::UnmapViewOfFile(m_data);
}

}  // namespace visage::placing
