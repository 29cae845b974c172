#include "imaging/trace_marks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "imaging/thread_cpu_time.h"

namespace visage {

void TraceMark(std::string_view what) {
  static const bool enabled = std::getenv("VISAGE_TRACE") != nullptr;
  if (!enabled) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const long long wall = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  const long long cpu = ThisThreadCpuMicroseconds();
  // One write per mark, so the lines of two threads do not mix.
  std::fprintf(stderr, "visage-trace %lld.%03lld %lld.%03lld %.*s\n", wall / 1000, wall % 1000,
               cpu / 1000, cpu % 1000, static_cast<int>(what.size()), what.data());
}

}  // namespace visage
