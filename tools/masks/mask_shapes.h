#pragma once

#include <cstdint>
#include <vector>

namespace visage::tools {

// The bytes of the mask of kind index `kind` (0 to 4, resource 130 + kind):
// the kind's canvas as rows of gray pixels of 3 equal bytes, top row first,
// then 2 zero bytes.
std::vector<std::uint8_t> BuildMask(int kind);

}  // namespace visage::tools
