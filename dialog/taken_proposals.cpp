#include "dialog/taken_proposals.h"

#include "dialog/companion_handlers.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "portrait/portrait_kinds.h"

namespace visage {

bool g_proposalsTaken = false;

void ForgetProposals() { g_proposalsTaken = false; }

bool TakeProposals(DialogPort& port, const Placements& proposed, std::uint64_t serial) {
  if (!PortraitInMaking() || serial != CurrentSourceSerial()) return false;
  for (int i = 0; i < kKindCount; ++i) {
    g_kinds[i].savedX = proposed[i].x;
    g_kinds[i].savedY = proposed[i].y;
    g_kinds[i].savedScale = proposed[i].scale;
  }
  g_proposalsTaken = true;
  g_furthestStep = kKindCount - 1;
  g_anchorX = g_anchorY = 0;  // a drag in progress ends here
  const Placement& last = proposed[kKindCount - 1];
  g_offsetX = g_liveX = last.x;
  g_offsetY = g_liveY = last.y;
  g_scale = last.scale;
  EnterKind(port, kKindCount - 1);
  return true;
}

}  // namespace visage
