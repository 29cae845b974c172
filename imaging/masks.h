#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

namespace visage {

inline constexpr int kKindCount = 5;
inline constexpr int kFirstMaskResource = 130;  // kind index i uses resource 130 + i

// The grid of each kind's mask, the kind's output canvas, by kind index.
struct MaskGrid {
  int width;
  int height;
};
inline constexpr std::array<MaskGrid, kKindCount> kMaskGrids = {
    {{256, 256}, {512, 1024}, {256, 128}, {128, 128}, {64, 64}}};

// Bytes of gray pixels in the mask of `kindIndex`: 3 per pixel of its grid. A
// resource holds 2 zero bytes more.
constexpr std::size_t MaskPixelBytes(int kindIndex) {
  return std::size_t{3} * static_cast<std::size_t>(kMaskGrids[kindIndex].width) *
         static_cast<std::size_t>(kMaskGrids[kindIndex].height);
}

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
using KindMasks = std::array<const std::uint8_t*, kKindCount>;

// The window's masks, loaded once at start-up.
extern KindMasks g_masks;

// Finds, loads and locks resources 130..134 from `table`, writing one
// diagnostic line to `out` (if not null) for each that fails (e.g. "133 can
// not find"). A resource with no data cannot be loaded; one too short for its
// kind's grid cannot be locked, so no mask points at a block smaller than its
// grid.
KindMasks FindMasks(std::span<const MaskResource> table, std::FILE* out);

// FindMasks into g_masks.
void LoadMasks(std::span<const MaskResource> table, std::FILE* out = stdout);

}  // namespace visage
