#pragma once

#include <array>

#include "placing/proposal.h"
#include "portrait/export_pipeline.h"

namespace visage {

// The kinds' frame sizes, by index, as the placing rules take them.
std::array<placing::FrameSize, kKindCount> KindFrames();

// The five placements of a proposal that found a face.
Placements ProposedPlacements(const placing::Proposal& proposal);

}  // namespace visage
