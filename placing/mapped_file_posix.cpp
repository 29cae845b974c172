/*
 * Maps a regular file read-only for as long as its MappedFile lives.
 */
#include <sys/mman.h>

#include "imaging/file_io.h"
#include "placing/mapped_file.h"

namespace visage::placing {

std::unique_ptr<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  // mmap refuses a length of zero, so an empty file gives null like an unreadable one.
  if (!file.valid() || length == 0 || length > SIZE_MAX) return nullptr;
  void* address = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED,
                         static_cast<int>(file.get()), 0);
  // The mapping outlasts the descriptor, so `file` need not be kept.
  if (address == MAP_FAILED) return nullptr;
  std::unique_ptr<MappedFile> mapped(new MappedFile);
  mapped->m_data = static_cast<const std::uint8_t*>(address);
  mapped->m_size = static_cast<std::size_t>(length);
  mapped->m_mapped = true;
  return mapped;
}

MappedFile::~MappedFile() {
  if (m_mapped) ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
}

}  // namespace visage::placing
