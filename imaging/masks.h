#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace visage {

inline constexpr int kKindCount = 5;
inline constexpr int kFirstMaskResource = 130;  // kind index i uses resource 130 + i

// One compiled-in resource: its integer name and its bytes.
struct MaskResource {
  int name;
  const std::uint8_t* data;
  std::size_t size;
};

// The five mask blobs generated at build time, names 130 to 134.
std::span<const MaskResource> BuiltInMaskResources();

// Gray masks by kind index: W x H pixels of 3 equal bytes, rows top-down,
// stride 3 * W, W x H the kind's output canvas. Null where loading failed.
extern std::array<const std::uint8_t*, kKindCount> g_masks;

// Finds, loads and locks resources 130..134 from `table` into g_masks, writing
// one diagnostic line to `out` for each that fails (e.g. "133 can not find").
void LoadMasks(std::span<const MaskResource> table, std::FILE* out = stdout);

}  // namespace visage
