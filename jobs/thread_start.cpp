/*
 * Starts threads behind one process-wide switch; a refused or failed start comes back as an empty
 * std::thread, which the caller tells by joinable().
 */
#include "jobs/thread_start.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace visage {
namespace {

std::atomic<bool> g_refuseThreads{false};

}  // namespace

// hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
int CoreCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::thread TryStartThread(std::function<void()> work) {
  if (g_refuseThreads.load()) return {};
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error&) {
    return {};  // no thread to be had
  }
}

void RefuseThreadsForTesting(bool refuse) { g_refuseThreads.store(refuse); }

bool ThreadStartRefused() { return g_refuseThreads.load(); }

}  // namespace visage
