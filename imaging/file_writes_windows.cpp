#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "imaging/file_writes.h"
#include "imaging/windows_errors.h"

namespace visage {
namespace {

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

int LastErrno() { return ErrnoFromWindowsError(::GetLastError()); }

std::atomic<bool (*)()> g_cleanup{nullptr};

// Runs on a thread of its own. When the ending is put off, the thread waits
// for EndAsInterrupted: returning would let the system end the process now.
BOOL WINAPI CleanUpOnInterrupt(DWORD event) {
  if (auto cleanup = g_cleanup.load(); cleanup != nullptr && !cleanup()) ::Sleep(INFINITE);
  (void)event;
  return FALSE;  // the next handler, in the end the system's, ends the process
}

// Whether another program holds `file` open without letting others delete it,
// which is what makes a rename onto it fail with "access denied".
bool HeldOpenElsewhere(const std::filesystem::path& file) {
  HANDLE probe = ::CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// Whether the nearest existing folder above `file` is a file instead, which
// Windows reports as a missing path and POSIX systems as "Not a directory".
bool FileInThePath(const std::filesystem::path& file) {
  for (std::filesystem::path above = file.parent_path(); !above.empty();
       above = above.parent_path()) {
    const DWORD attributes = ::GetFileAttributesW(above.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (above == above.parent_path()) break;
  }
  return false;
}

}  // namespace

int UnreplaceableError(const std::filesystem::path& file) {
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

FileDescriptor CreateNewFile(const std::filesystem::path& file) {
  // Deleting stays allowed, so that an interrupt can remove it while open.
  HANDLE out = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    SetErrnoFromLastError();
    if (errno == ENOENT && FileInThePath(file)) errno = ENOTDIR;
  }
  return FileDescriptor(reinterpret_cast<NativeFile>(out));
}

int WriteSome(NativeFile file, const std::uint8_t* data, std::size_t size, std::size_t& written) {
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;  // one WriteFile takes a DWORD
  DWORD done = 0;
  if (!::WriteFile(Handle(file), data, static_cast<DWORD>(std::min(size, kMaxChunk)), &done,
                   nullptr)) {
    return LastErrno();
  }
  written = done;
  return 0;
}

int SyncFile(NativeFile file) { return ::FlushFileBuffers(Handle(file)) ? 0 : LastErrno(); }

// Windows has no folder sync: the renames are written through (below). The
// folder must still be there, as on other systems.
int SyncFolderError(const std::filesystem::path& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.empty() ? L"." : folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

int RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Virus scanners and indexers open new files for a moment: a few retries
  // let them finish. A program that keeps the file open gets a clear reason.
  constexpr int kAttempts = 10;
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = ::GetLastError();
    const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (busy && attempt < kAttempts) {
      ::Sleep(50);
      continue;
    }
    if (error == ERROR_ACCESS_DENIED && HeldOpenElsewhere(to)) return EBUSY;
    return ErrnoFromWindowsError(error);
  }
}

void PauseOneMillisecond() { ::Sleep(1); }

void RemoveFileNow(const std::filesystem::path::value_type* file) { ::DeleteFileW(file); }

std::uint64_t CurrentProcessId() { return ::GetCurrentProcessId(); }

bool ProcessRuns(std::uint64_t pid) {
  if (pid == 0 || pid > MAXDWORD) return false;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

void EndAsInterrupted() { ::ExitProcess(STATUS_CONTROL_C_EXIT); }

void CallOnInterrupt(bool (*cleanup)()) {
  static std::once_flag once;
  g_cleanup.store(cleanup);
  std::call_once(once, [] { ::SetConsoleCtrlHandler(CleanUpOnInterrupt, TRUE); });
}

}  // namespace visage
