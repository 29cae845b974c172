/*
 * Holds one taken set of placements and a flag that says whether it applies. StartKindFromProposal
 * copies the entry at g_step into both the committed and the live placement, so the redraw in
 * TakeProposals already shows it.
 */
#include "editing/taken_proposals.h"

#include "editing/current_source.h"
#include "editing/editing_state.h"
#include "editing/handlers.h"

namespace visage {

bool g_proposalsTaken = false;
Placements g_takenPlacements{};

// The stored placements stay; StartKindFromProposal ignores them while the flag is false.
void ForgetProposals() { g_proposalsTaken = false; }

bool TakeProposals(DialogPort& port, const Placements& proposed, std::uint64_t serial) {
  if (!PortraitInMaking() || serial != CurrentSourceSerial()) return false;
  g_takenPlacements = proposed;
  g_proposalsTaken = true;
  g_anchorX = g_anchorY = 0;  // a drag in progress ends here
  StartKindFromProposal();
  RedrawCropView(port, g_liveX, g_liveY, port.CropViewScreenRect());
  return true;
}

void StartKindFromProposal() {
  if (!g_proposalsTaken) return;
  const Placement& placement = g_takenPlacements[g_step];
  g_offsetX = g_liveX = placement.x;
  g_offsetY = g_liveY = placement.y;
  g_scale = placement.scale;
}

}  // namespace visage
