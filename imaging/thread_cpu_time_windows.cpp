/*
 * Adds the calling thread's kernel and user times, each joined from two 32-bit halves, and turns
 * the sum into microseconds; 0 when they cannot be read.
 */
#include <windows.h>

#include "imaging/thread_cpu_time.h"

namespace visage {
namespace {

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

}  // namespace

std::int64_t ThisThreadCpuMicroseconds() {
  FILETIME created, ended, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  return (Ticks(kernel) + Ticks(user)) / 10;  // 100-nanosecond ticks
}

}  // namespace visage
