#pragma once

#include <cstdint>
#include <vector>

namespace visage::tools {

inline constexpr int kMaskCount = 5;
inline constexpr int kFirstMaskName = 130;

// The bytes of mask `index` (0 to 4, resource 130 + index): the kind's canvas
// as rows of gray pixels of 3 equal bytes, top row first, then 2 zero bytes.
std::vector<std::uint8_t> BuildMask(int index);

}  // namespace visage::tools
