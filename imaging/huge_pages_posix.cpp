#include "imaging/huge_pages.h"

#include <sys/mman.h>

namespace visage {

std::uint8_t* MapHugePages(std::size_t length) {
  // Map one huge page more than needed, then trim both ends to the aligned part.
  const std::size_t padded = length + kHugePage;
  void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (base + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > base) ::munmap(raw, aligned - base);
  const std::uintptr_t tail = aligned + length;
  if (tail < base + padded) ::munmap(reinterpret_cast<void*>(tail), base + padded - tail);
  auto* block = reinterpret_cast<std::uint8_t*>(aligned);
  ::madvise(block, length, MADV_HUGEPAGE);  // advice only: without it, 4 KiB pages still work
  return block;
}

void UnmapHugePages(std::uint8_t* block, std::size_t length) {
  if (block != nullptr) ::munmap(block, length);
}

}  // namespace visage
