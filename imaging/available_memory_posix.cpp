#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "imaging/decode_budget.h"

namespace visage {

std::uint64_t AvailableMemoryBytes() {
  // MemAvailable counts the caches the kernel would give up; the free pages
  // alone undercount a machine that has been reading files.
  if (std::FILE* info = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kib = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, info))
      found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
    std::fclose(info);
    if (found) return std::uint64_t{kib} * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace visage
