/*
 * Implements the file reading interface with Win32 calls. Failures to open or read are turned into
 * errno values where they occur, so that SystemReason can word them as on POSIX systems. A file's
 * kind is judged from its open handle, and ReadAt does the reading for ReadFullyAt too, one buffer
 * after another.
 */
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "imaging/file_io.h"
#include "imaging/windows_errors.h"

namespace visage {
namespace {

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

// Others may read, write, rename or delete the file meanwhile, as on POSIX
// systems; a read that then comes up short refuses the file. Folders open
// too, so that they can be told apart.
NativeFile OpenForReading(const std::filesystem::path& path) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS; without it a folder would
  // look like a denied access.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) SetErrnoFromLastError();
  return reinterpret_cast<NativeFile>(file);
}

enum class FileKind { kRegular, kFolder, kOther };

FileKind KindOf(NativeFile file) {
  // The handle's type is asked first, which sorts out pipes and consoles; a failed attribute query
  // also counts as kOther, so the file is refused.
  if (::GetFileType(Handle(file)) != FILE_TYPE_DISK) return FileKind::kOther;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(Handle(file), &info)) return FileKind::kOther;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder
                                                                 : FileKind::kRegular;
}

}  // namespace

int CloseNativeFile(NativeFile file) {
  return ::CloseHandle(Handle(file)) ? 0 : ErrnoFromWindowsError(::GetLastError());
}

FileDescriptor OpenRegularFileForReading(const std::filesystem::path& path, std::uint64_t& length) {
  FileDescriptor file(OpenForReading(path));
  LARGE_INTEGER size{};
  if (!file.valid() || KindOf(file.get()) != FileKind::kRegular ||
      !::GetFileSizeEx(Handle(file.get()), &size)) {
    return FileDescriptor(kNoFile);
  }
  length = static_cast<std::uint64_t>(size.QuadPart);
  return file;
}

std::string ReadRefusalReason(const std::filesystem::path& path) {
  FileDescriptor file(OpenForReading(path));
  if (!file.valid()) return SystemReason(errno);
  switch (KindOf(file.get())) {
    case FileKind::kFolder:
      return SystemReason(EISDIR);
    case FileKind::kOther:
      return "不是普通文件";
    case FileKind::kRegular:
      return {};
  }
  return {};
}

std::ptrdiff_t ReadAt(NativeFile fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;  // one ReadFile takes a DWORD
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    // The offset travels in two halves: 5 GiB, or 0x140000000, becomes OffsetHigh 1 and Offset
    // 0x40000000.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    // A request for 2.5 GiB is thus split into chunks of 1, 1 and 0.5 GiB.
    const auto chunk = static_cast<DWORD>(std::min(size - done, kMaxChunk));
    if (!::ReadFile(Handle(fd), data + done, chunk, &got, &where)) {
      // With an offset given in OVERLAPPED, a read starting at the end of the file fails with this
      // error instead of returning zero bytes; here it is a normal end.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      SetErrnoFromLastError();
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::ptrdiff_t>(done);
}

bool ReadFullyAt(NativeFile fd, ReadPart* parts, int count, std::uint64_t offset) {
  for (int i = 0; i < count; ++i) {
    const auto got = ReadAt(fd, static_cast<std::uint8_t*>(parts[i].data), parts[i].size, offset);
    // Catches both a short read and the -1 of an error, as neither equals the size asked for.
    if (got != static_cast<std::ptrdiff_t>(parts[i].size)) return false;
    offset += parts[i].size;
  }
  return true;
}

}  // namespace visage
