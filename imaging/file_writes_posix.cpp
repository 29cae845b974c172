/*
 * Implements file creation, writing, syncing and renaming with POSIX calls, and ends the process
 * on SIGINT or SIGTERM after a cleanup. Writes, syncs and renames return 0 or an errno value.
 * CallOnInterrupt registers the cleanup that the signal handler asks. If it returns false the
 * handler leaves the process running, and EndAsInterrupted later ends it with the signal number
 * kept in g_signal.
 */
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "imaging/file_writes.h"

namespace visage {
namespace {

int Descriptor(NativeFile file) { return static_cast<int>(file); }

std::atomic<bool (*)()> g_cleanup{nullptr};
std::atomic<int> g_signal{0};

// In the handler the signal stays blocked until it returns, and ends the
// process then.
extern "C" void CleanUpAndDie(int signal) {
  // Stored before the cleanup is asked: when that returns false, EndAsInterrupted needs the
  // number.
  g_signal.store(signal);
  if (auto cleanup = g_cleanup.load(); cleanup != nullptr && !cleanup()) return;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

int UnreplaceableError(const std::filesystem::path& file) {
  struct stat info {};
  // A file that does not exist yet gives 0, as does one that cannot be examined.
  if (::stat(file.c_str(), &info) != 0) return 0;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // A rename asks for write permission on the folder, not on the file, so it would replace a
  // read-only file. Mode 0444 gives EACCES; 0644 gives 0, as one write bit is enough.
  return S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0 ? EACCES : 0;
}

FileDescriptor CreateNewFile(const std::filesystem::path& file) {
  return FileDescriptor(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

int WriteSome(NativeFile file, const std::uint8_t* data, std::size_t size, std::size_t& written) {
  for (;;) {
    const ssize_t done = ::write(Descriptor(file), data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    written = static_cast<std::size_t>(done);
    return 0;
  }
}

int SyncFile(NativeFile file) { return ::fsync(Descriptor(file)) == 0 ? 0 : errno; }

int SyncFolderError(const std::filesystem::path& folder) {
  FileDescriptor dir(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return errno;
  // File systems that cannot sync a folder say EINVAL.
  if (::fsync(Descriptor(dir.get())) != 0 && errno != EINVAL) return errno;
  return 0;
}

int RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void PauseOneMillisecond() {
  const timespec millisecond{0, 1000000};
  ::nanosleep(&millisecond, nullptr);
}

void RemoveFileNow(const std::filesystem::path::value_type* file) { ::unlink(file); }

std::uint64_t CurrentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

bool ProcessRuns(std::uint64_t pid) {
  // For kill, 0 means the caller's own process group, and a larger value could turn negative as a
  // pid_t, which also names a group.
  if (pid == 0 || pid > static_cast<std::uint64_t>(INT32_MAX)) return false;
  // Signal 0 only checks the target. EPERM means that the process exists but may not be signalled.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void EndAsInterrupted() {
  const int signal = g_signal.load();
  ::signal(signal, SIG_DFL);
  // While blocked, the raised signal would only stay pending.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // not reached
}

void CallOnInterrupt(bool (*cleanup)()) {
  static std::once_flag once;
  // Outside call_once, so that a later call replaces the cleanup.
  g_cleanup.store(cleanup);
  std::call_once(once, [] {
    for (int signal : {SIGINT, SIGTERM}) {
      struct sigaction current {};
      // A signal that is ignored or already handled keeps its setting.
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = CleanUpAndDie;
      sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

}  // namespace visage
