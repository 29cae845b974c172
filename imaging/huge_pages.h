#pragma once

#include <cstddef>
#include <cstdint>

namespace visage {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

inline std::size_t RoundUpToHugePage(std::size_t size) {
  return (size + kHugePage - 1) & ~(kHugePage - 1);
}

// A fresh, zero-filled mapping of `length` bytes (a multiple of kHugePage),
// 2 MiB aligned and asked for transparent huge pages: one fault per 2 MiB
// instead of 512 makes the first touch about 40x cheaper. Null when the
// system has no room. Give it back with UnmapHugePages.
std::uint8_t* MapHugePages(std::size_t length);
void UnmapHugePages(std::uint8_t* block, std::size_t length);

}  // namespace visage
