/*
 * Adapts between the portrait kinds and the placing rules: frame sizes go out in kind order, and a
 * proposal's placements come back in the same order.
 */
#include "portrait/proposed_placements.h"

#include "portrait/portrait_kinds.h"

namespace visage {

// Both loops index placing's arrays with kKindCount, so the two counts must agree.
static_assert(placing::kPlacedKinds == kKindCount);

std::array<placing::FrameSize, kKindCount> KindFrames() {
  std::array<placing::FrameSize, kKindCount> frames;
  const KindsTable& kinds = StandardKinds();
  for (int i = 0; i < kKindCount; ++i) frames[i] = {kinds[i].viewWidth, kinds[i].viewHeight};
  return frames;
}

Placements ProposedPlacements(const placing::Proposal& proposal) {
  Placements placements;
  for (int i = 0; i < kKindCount; ++i) {
    const placing::KindPlacement& placed = proposal.kinds[i].placement;
    placements[i] = {placed.x, placed.y, placed.scale};
  }
  return placements;
}

}  // namespace visage
