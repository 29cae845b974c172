#include "imaging/temporary_files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/commit_record.h"
#include "imaging/file_writes.h"

namespace visage {
namespace {

constexpr std::string_view kPrefix = ".visage-";
constexpr std::string_view kSuffix = ".tmp";

// The temporaries being written, in slots a signal handler can read: a slot's
// path is complete before its flag is set, and the handler reads only flagged
// slots. A writer that finds no free slot goes on unregistered; the next save
// into the folder removes what it leaves.
constexpr std::size_t kMaxPath = 4096;
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 registered
  std::filesystem::path::value_type path[kMaxPath];
};
constinit std::array<Slot, 64> g_slots{};  // constant-initialized: no page is touched at start-up
std::atomic<unsigned> g_temporaryCount{0};
// A writer registers its temporary before creating it and counts itself in
// g_creating meanwhile. When the program is interrupted, g_ending stops new
// creations, and the clean-up waits for those under way before it removes
// what they made.
std::atomic<int> g_creating{0};
std::atomic<bool> g_ending{false};
constexpr int kCreatingWaitMs = 200;

void RemoveRegistered() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == 2) RemoveFileNow(slot.path);
  }
}

// The ending of the program, while the writers' threads go on: a file being
// created meanwhile is there once the count drops, and goes with the second
// pass. (Interrupted on a thread that is creating one, the wait ends by time.)
void RemoveTemporariesNow() {
  RemoveRegistered();
  for (int waited = 0; waited < kCreatingWaitMs && g_creating.load() > 0; ++waited) {
    PauseOneMillisecond();
  }
  RemoveRegistered();
}

// Sections of renames under way, and an interrupt waiting for them. The
// interrupt marks itself pending before it counts the sections, and a
// section counts itself before it looks for the ending, so one of the two
// always sees the other; whoever takes the pending mark ends the program.
std::atomic<int> g_renaming{0};
std::atomic<bool> g_interruptPending{false};

// Runs when the user interrupts the program, perhaps in a signal handler.
// False (the ending put off) while renames are under way.
bool EndOnInterrupt() {
  g_interruptPending.store(true);
  g_ending.store(true);
  if (g_renaming.load() > 0 || !g_interruptPending.exchange(false)) return false;
  RemoveTemporariesNow();
  return true;
}

// The slot that now holds `temporary`, or -1.
int Register(const std::filesystem::path& temporary) {
  const auto& text = temporary.native();
  if (text.size() >= kMaxPath) return -1;
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    Slot& slot = g_slots[i];
    int expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.path, text.c_str(), (text.size() + 1) * sizeof(text[0]));
    slot.state.store(2);
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::uint64_t WriterOf(const std::string& name, std::string_view suffix) {
  if (name.size() <= kPrefix.size() + suffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(suffix)) {
    return 0;
  }
  const char* begin = name.data() + kPrefix.size();
  const char* end = name.data() + name.size() - suffix.size();
  std::uint64_t pid = 0;
  const auto [afterPid, pidError] = std::from_chars(begin, end, pid);
  if (pidError != std::errc() || afterPid == end || *afterPid != '-' || pid == 0) return 0;
  unsigned count = 0;
  const auto [afterCount, countError] = std::from_chars(afterPid + 1, end, count);
  if (countError != std::errc() || afterCount != end) return 0;
  return pid;
}

namespace {

// One attempt at a new temporary named `temporary`, registered before it is
// created. Invalid (errno set) when it cannot be created, unregistered then.
FileDescriptor CreateRegistered(const std::filesystem::path& temporary, int& registration) {
  g_creating.fetch_add(1);
  if (g_ending.load()) {
    g_creating.fetch_sub(1);
    errno = EINTR;
    return FileDescriptor(kNoFile);
  }
  registration = Register(temporary);
  FileDescriptor out = CreateNewFile(temporary);
  const int createError = errno;
  if (!out.valid()) {
    ForgetTemporary(registration);
    registration = -1;
  }
  g_creating.fetch_sub(1);
  errno = createError;
  return out;
}

}  // namespace

FileDescriptor CreateTemporary(const std::filesystem::path& folder,
                               std::filesystem::path& temporary, int& registration) {
  CallOnInterrupt(EndOnInterrupt);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder / (std::string(kPrefix) + std::to_string(CurrentProcessId()) + "-" +
                          std::to_string(g_temporaryCount.fetch_add(1)) + std::string(kSuffix));
    FileDescriptor out = CreateRegistered(temporary, registration);
    if (out.valid() || errno != EEXIST) return out;
  }
  errno = EEXIST;
  return FileDescriptor(kNoFile);
}

void ForgetTemporary(int registration) {
  if (registration >= 0) g_slots[static_cast<std::size_t>(registration)].state.store(0);
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> named;
  FinishDeadCommits(folder, named);
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::uint64_t owner = WriterOf(it->path().filename().string(), kSuffix);
    if (owner == 0 || owner == CurrentProcessId() || ProcessRuns(owner)) continue;
    if (std::find(named.begin(), named.end(), it->path().filename()) != named.end()) continue;
    std::error_code ignored;  // another save may have removed it first
    std::filesystem::remove(it->path(), ignored);
  }
}

bool BeginRenames() {
  g_renaming.fetch_add(1);
  if (!g_ending.load()) return true;
  EndRenames();
  return false;
}

void EndRenames() {
  if (g_renaming.fetch_sub(1) != 1 || !g_interruptPending.exchange(false)) return;
  RemoveTemporariesNow();
  EndAsInterrupted();
}

}  // namespace visage
