// Read into memory: the model is read once a process.
#include <new>

#include "imaging/file_io.h"
#include "placing/mapped_file.h"

namespace visage::placing {

std::unique_ptr<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid() || length == 0 || length > SIZE_MAX) return nullptr;
  std::unique_ptr<MappedFile> read(new MappedFile);
  read->m_copy.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)]);
  if (!read->m_copy) return nullptr;
  const std::ptrdiff_t got =
      ReadAt(file.get(), read->m_copy.get(), static_cast<std::size_t>(length), 0);
  if (got != static_cast<std::ptrdiff_t>(length)) return nullptr;
  read->m_data = read->m_copy.get();
  read->m_size = static_cast<std::size_t>(length);
  return read;
}

MappedFile::~MappedFile() = default;

}  // namespace visage::placing
