#pragma once

#include <cstdint>

#include "dialog/dialog_port.h"
#include "portrait/export_pipeline.h"

namespace visage {

// Proposals were taken for the current source.
extern bool g_proposalsTaken;

// A new source is current: drops taken proposals.
void ForgetProposals();

// Takes `proposed`, made for the source of `serial`, for all five kinds at
// once: each kind is placed at its proposal and the portrait goes to its last
// step, kind 36 in the frame with its proposal, "保存" usable and focused.
// Kinds in `keepKinds` (bit i for kind i) keep the placement they have, and
// the frame stays on the kind on show when one is kept. False, and nothing
// changes, when no portrait is in the making or the current source is
// another (see CurrentSourceSerial). Undo puts back what was there before.
bool TakeProposals(DialogPort& port, const Placements& proposed, std::uint64_t serial,
                   unsigned keepKinds = 0);

}  // namespace visage
