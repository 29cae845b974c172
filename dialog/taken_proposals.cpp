#include "dialog/taken_proposals.h"

#include "dialog/companion_handlers.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/placement_undo.h"
#include "portrait/portrait_kinds.h"

namespace visage {

bool g_proposalsTaken = false;

void ForgetProposals() { g_proposalsTaken = false; }

bool TakeProposals(DialogPort& port, const Placements& proposed, std::uint64_t serial,
                   unsigned keepKinds) {
  if (!PortraitInMaking() || serial != CurrentSourceSerial()) return false;
  g_anchorX = g_anchorY = 0;  // a drag in progress ends here, where it stands
  g_offsetX = g_liveX;
  g_offsetY = g_liveY;
  RecordPlacementChange();
  // The kind on show keeps what the frame shows, should it be kept.
  g_kinds[g_step].savedX = g_offsetX;
  g_kinds[g_step].savedY = g_offsetY;
  g_kinds[g_step].savedScale = g_scale;
  for (int i = 0; i < kKindCount; ++i) {
    if (keepKinds & (1u << i)) continue;
    g_kinds[i].savedX = proposed[i].x;
    g_kinds[i].savedY = proposed[i].y;
    g_kinds[i].savedScale = proposed[i].scale;
  }
  g_proposalsTaken = true;
  KeepTouchedOnly(keepKinds);
  g_furthestStep = kKindCount - 1;
  const int shown = keepKinds != 0 ? g_step : kKindCount - 1;
  const PortraitKind& kind = g_kinds[shown];
  g_offsetX = g_liveX = kind.savedX;
  g_offsetY = g_liveY = kind.savedY;
  g_scale = kind.savedScale;
  EnterKind(port, shown);  // 保存 usable and focused: Enter saves what was proposed
  return true;
}

}  // namespace visage
