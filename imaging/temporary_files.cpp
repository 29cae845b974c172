#include "imaging/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

namespace visage {
namespace {

constexpr std::string_view kPrefix = ".visage-";
constexpr std::string_view kSuffix = ".tmp";

// The temporaries being written, in slots a signal handler can read: a slot's
// path is complete before its flag is set, and the handler reads only flagged
// slots. A writer that finds no free slot goes on unregistered; the next save
// into the folder removes what it leaves.
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 registered
  char path[PATH_MAX];
};
constinit std::array<Slot, 64> g_slots{};  // constant-initialized: no page is touched at start-up
std::atomic<unsigned> g_temporaryCount{0};

extern "C" void RemoveTemporariesAndDie(int signal) {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Installs the handler for SIGINT and SIGTERM where nobody else handles them.
void InstallSignalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : {SIGINT, SIGTERM}) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTemporariesAndDie;
      sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

// The slot that now holds `temporary`, or -1.
int Register(const std::filesystem::path& temporary) {
  const std::string& text = temporary.native();
  if (text.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    Slot& slot = g_slots[i];
    int expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.path, text.c_str(), text.size() + 1);
    slot.state.store(2);
    return static_cast<int>(i);
  }
  return -1;
}

// The process id in a temporary's name, or 0 when the name is not one of ours.
pid_t OwnerOf(const std::string& name) {
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return 0;
  }
  const char* begin = name.data() + kPrefix.size();
  const char* end = name.data() + name.size() - kSuffix.size();
  pid_t pid = 0;
  const auto [afterPid, pidError] = std::from_chars(begin, end, pid);
  if (pidError != std::errc() || afterPid == end || *afterPid != '-' || pid <= 0) return 0;
  unsigned count = 0;
  const auto [afterCount, countError] = std::from_chars(afterPid + 1, end, count);
  if (countError != std::errc() || afterCount != end) return 0;
  return pid;
}

bool Runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

FileDescriptor CreateTemporary(const std::filesystem::path& folder,
                               std::filesystem::path& temporary, int& registration) {
  InstallSignalHandlers();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder / (std::string(kPrefix) + std::to_string(::getpid()) + "-" +
                          std::to_string(g_temporaryCount.fetch_add(1)) + std::string(kSuffix));
    FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.valid()) registration = Register(temporary);
    if (out.valid() || errno != EEXIST) return out;
  }
  errno = EEXIST;
  return FileDescriptor(-1);
}

void ForgetTemporary(int registration) {
  if (registration >= 0) g_slots[static_cast<std::size_t>(registration)].state.store(0);
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const pid_t owner = OwnerOf(it->path().filename().string());
    if (owner == 0 || owner == ::getpid() || Runs(owner)) continue;
    std::error_code ignored;  // another save may have removed it first
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace visage
