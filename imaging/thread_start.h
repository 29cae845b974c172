#pragma once

#include <functional>
#include <thread>

namespace visage {

// The one way this program starts a thread. Every room's background work
// comes through here (jobs/ for the rooms above, the raster's stripes below),
// so one test switch stands for a process limit everywhere.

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

}  // namespace visage
