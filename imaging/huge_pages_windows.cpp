#include <windows.h>

#include "imaging/huge_pages.h"

namespace visage {

// Large pages need a privilege ordinary users lack, so these are ordinary
// pages, zero-filled and aligned as elsewhere: an address range one huge page
// larger is reserved and given back, and its aligned part is taken at once.
// Another thread may take that range between the two calls; then try again.
std::uint8_t* MapHugePages(std::size_t length) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    void* probe = ::VirtualAlloc(nullptr, length + kHugePage, MEM_RESERVE, PAGE_NOACCESS);
    if (probe == nullptr) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(probe);
    const std::uintptr_t aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
    ::VirtualFree(probe, 0, MEM_RELEASE);
    void* block = ::VirtualAlloc(reinterpret_cast<void*>(aligned), length, MEM_RESERVE | MEM_COMMIT,
                                 PAGE_READWRITE);
    if (block != nullptr) return static_cast<std::uint8_t*>(block);
  }
  return nullptr;
}

void UnmapHugePages(std::uint8_t* block, std::size_t length) {
  (void)length;
  if (block != nullptr) ::VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace visage
