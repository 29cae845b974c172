/*
 * Swaps the current source and answers questions about the portrait from the editing globals. The
 * swap drops the proposals and undo history of the old picture before `show` draws and the window
 * is told, so neither meets leftovers of it.
 */
#include "dialog/current_source.h"

#include <utility>

#include "dialog/editing_state.h"
#include "dialog/placement_undo.h"
#include "dialog/taken_proposals.h"
#include "portrait/portrait_kinds.h"

namespace visage {

void InstallSource(DialogPort& port, SharedSource source, const std::function<void()>& show) {
  g_sourceImage.reset();  // a view over the old source's bytes
  g_source = std::move(source);
  if (g_source) {
    g_sourceImage = std::make_unique<raster::Image>(g_source->ColorImage());
    // Without a new source the old path stays in g_sourcePath.
    g_sourcePath = g_source->path();
  }
  ForgetProposals();
  ForgetPlacementHistory();
  if (show) show();
  port.SourceChanged(g_source);
}

SharedSource CurrentSource() { return g_source; }

std::uint64_t CurrentSourceSerial() { return g_source ? g_source->serial() : 0; }

bool PortraitInMaking() { return g_editing && g_source != nullptr; }

int CurrentKindIndex() { return g_step; }

Placement LivePlacement() { return {g_liveX, g_liveY, g_scale}; }

bool DragInProgress() { return g_anchorX != 0 || g_anchorY != 0; }

bool ProposalsTaken() { return g_proposalsTaken; }

// g_furthestStep is -1 at the start and 0 once the first kind is stored; both count as untouched.
bool PortraitUntouched() { return !g_proposalsTaken && g_step == 0 && g_furthestStep <= 0; }

const KindsTable& KindsInUse() { return g_kinds; }

const KindMasks& MasksInUse() { return g_masks; }

}  // namespace visage
