/*
 * Maps a niceness to one of two Windows thread priorities; zero or less changes nothing.
 */
#include <windows.h>

#include "imaging/thread_priority.h"

namespace visage {

void LowerThisThreadPriority(int niceness) {
  if (niceness <= 0) return;
  ::SetThreadPriority(::GetCurrentThread(),
                      niceness < 10 ? THREAD_PRIORITY_BELOW_NORMAL : THREAD_PRIORITY_LOWEST);
}

}  // namespace visage
