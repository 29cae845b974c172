#pragma once

#include <array>

#include "placing/face_lines.h"
#include "placing/frame_cover.h"

namespace visage::placing {

// The five kinds' placements of a face in a picture of the given size: each
// kind's rule, then covered (see CoverFrame). `frames` are the kinds' frame
// sizes by index.
std::array<CoveredPlacement, kPlacedKinds> PlaceKinds(
    const FaceLines& face, int sourceWidth, int sourceHeight,
    const std::array<FrameSize, kPlacedKinds>& frames);

}  // namespace visage::placing
