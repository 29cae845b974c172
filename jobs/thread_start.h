#pragma once

#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace visage {

// All cores, at least one.
int CoreCount();

// Starts `work` on a thread of its own. When none can be started (a process
// limit, or RefuseThreadsForTesting), the thread returned is not joinable and
// `work` has not run: the caller runs it where it is.
std::thread TryStartThread(std::function<void()> work);

// Test seam: while `refuse` holds, TryStartThread starts no thread, as under a
// process limit.
void RefuseThreadsForTesting(bool refuse);

// True while RefuseThreadsForTesting holds.
bool ThreadStartRefused();

// Runs `work` on a second thread when one can be started, else on this one
// before returning; the future holds its result either way, and its
// destruction waits for the thread.
template <typename Work>
auto RunBeside(Work work) -> std::future<decltype(work())> {
  // Shared, so that the work is still here to run when no thread starts.
  const auto shared = std::make_shared<Work>(std::move(work));
  if (!ThreadStartRefused()) {
    try {
      return std::async(std::launch::async, [shared] { return (*shared)(); });
    } catch (const std::system_error&) {
      // no thread to be had: runs here
    }
  }
  std::promise<decltype(work())> done;
  done.set_value((*shared)());
  return done.get_future();
}

}  // namespace visage
