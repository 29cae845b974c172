/*
 * Reads the calling thread's CPU clock and cuts it to whole microseconds; a failed read gives 0.
 */
#include <time.h>

#include "imaging/thread_cpu_time.h"

namespace visage {

std::int64_t ThisThreadCpuMicroseconds() {
  timespec now{};
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
  return std::int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

}  // namespace visage
