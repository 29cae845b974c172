#pragma once

#include <cstdint>

#include "photos/photo_input.h"

namespace visage {

// What a HEIF file's meta box says about the sizes of its items, read before
// libheif reads any item (it reads each item's data whole, metadata included,
// however large the item says it is).
struct HeifItemSizes {
  bool found = false;               // a meta box with an iloc box was read
  std::uint64_t largestItem = 0;    // bytes of the largest item's data
  std::uint64_t largestPixels = 0;  // of the largest picture an ispe property declares
};

// Reads the top-level boxes from the start of `input` up to the meta box,
// and the meta box's iloc and ispe boxes. `found` stays false for a file
// whose boxes cannot be walked: libheif then says why.
HeifItemSizes ReadHeifItemSizes(PhotoInput& input);

}  // namespace visage
