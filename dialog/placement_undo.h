#pragma once

#include "dialog/dialog_port.h"
#include "dialog/placement_history.h"

namespace visage {

// Undo and redo of the placements of the portrait in the making, over the
// editing state. The handlers that change a placement record the state
// before the change; the history ends with a save or a new source. Only
// placements change: files are never touched.

// The portrait's placements as they stand (the kind on show as committed).
PlacementState CurrentPlacementState();
// Records `before` as the state a change left.
void RecordPlacementChange(const PlacementState& before);
// Records the state now, before a change is made.
void RecordPlacementChange();
// The kind on show was placed by hand.
void MarkCurrentKindTouched();
// Kinds placed by hand in this portrait (bit i for kind i).
unsigned TouchedKinds();
// Only `kinds` stay marked as placed by hand (the others were just proposed).
void KeepTouchedOnly(unsigned kinds);

// Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y: true when a placement changed.
bool OnUndoPlacement(DialogPort& port);
bool OnRedoPlacement(DialogPort& port);
bool CanUndoPlacement();
bool CanRedoPlacement();

// A portrait ended or began: nothing to undo or redo, no kind touched.
void ForgetPlacementHistory();

}  // namespace visage
