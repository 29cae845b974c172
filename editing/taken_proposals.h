#pragma once

#include <cstdint>

#include "editing/dialog_port.h"
#include "editing/export_pipeline.h"

namespace visage {

// The placements the user took for the portrait in the making; while taken,
// each kind starts from its own proposal instead of the previous kind's
// placement.
extern bool g_proposalsTaken;
extern Placements g_takenPlacements;

// A new source is current: drops taken proposals.
void ForgetProposals();

// Takes `proposed`, made for the source of `serial`: the current kind shows
// its proposal at once. False, and nothing changes, when no portrait is in the
// making or the current source is another (see CurrentSourceSerial).
bool TakeProposals(DialogPort& port, const Placements& proposed, std::uint64_t serial);

// When proposals are taken, puts the current kind's proposal into the
// committed and live placement (called after "下一步" moved to the next kind).
void StartKindFromProposal();

}  // namespace visage
