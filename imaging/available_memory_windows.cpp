/*
 * Reads the free physical memory from Windows; the call fails unless dwLength is set first.
 */
#include <windows.h>

#include "imaging/decode_budget.h"

namespace visage {

std::uint64_t AvailableMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullAvailPhys;
}

}  // namespace visage
