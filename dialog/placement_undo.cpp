/*
 * Connects the placement history to the editing globals: a state is gathered from them before a
 * change, and undo or redo writes one back. Which kinds were placed by hand is part of that state,
 * so the marks go back and forth with the placements.
 */
#include "dialog/placement_undo.h"

#include "dialog/companion_handlers.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/taken_proposals.h"
#include "portrait/portrait_kinds.h"

namespace visage {
namespace {

PlacementHistory g_history;
unsigned g_touchedKinds = 0;

void Apply(DialogPort& port, const PlacementState& state) {
  for (int i = 0; i < kKindCount; ++i) {
    g_kinds[i].savedX = state.stored[i].x;
    g_kinds[i].savedY = state.stored[i].y;
    g_kinds[i].savedScale = state.stored[i].scale;
  }
  g_furthestStep = state.furthestStep;
  g_touchedKinds = state.touchedKinds;
  g_proposalsTaken = state.proposalsTaken;
  // Committed and live offsets are set alike, and the anchor and wheel remainder cleared, so no
  // half-done gesture carries over into the restored placement.
  g_offsetX = g_liveX = state.live.x;
  g_offsetY = g_liveY = state.live.y;
  g_scale = state.live.scale;
  g_anchorX = g_anchorY = 0;
  g_wheelDelta = 0;
  // Comes last, since it decides on the save button from g_furthestStep and draws with the live
  // offsets and scale set above.
  EnterKind(port, state.step);
}

// A drag blocks undo and redo, as its live offset is not committed yet and would be missing from
// the recorded state.
bool CanStep() { return PortraitInMaking() && !DragInProgress(); }

}  // namespace

PlacementState CurrentPlacementState() {
  PlacementState state;
  for (int i = 0; i < kKindCount; ++i)
    state.stored[i] = {g_kinds[i].savedX, g_kinds[i].savedY, g_kinds[i].savedScale};
  state.step = g_step;
  state.furthestStep = g_furthestStep;
  state.live = {g_offsetX, g_offsetY, g_scale};
  state.touchedKinds = g_touchedKinds;
  state.proposalsTaken = g_proposalsTaken;
  return state;
}

void RecordPlacementChange(const PlacementState& before) {
  if (PortraitInMaking()) g_history.Record(before);
}

void RecordPlacementChange() { RecordPlacementChange(CurrentPlacementState()); }

// Kind 2 sets the bit with value 4; marking it again changes nothing.
void MarkCurrentKindTouched() { g_touchedKinds |= 1u << g_step; }

unsigned TouchedKinds() { return g_touchedKinds; }

void KeepTouchedOnly(unsigned kinds) { g_touchedKinds &= kinds; }

bool OnUndoPlacement(DialogPort& port) {
  if (!CanStep()) return false;
  // The present state goes along so that redo can return to it; with an empty history it is not
  // kept.
  const PlacementState* earlier = g_history.Undo(CurrentPlacementState());
  if (!earlier) return false;
  Apply(port, *earlier);
  return true;
}

bool OnRedoPlacement(DialogPort& port) {
  if (!CanStep()) return false;
  const PlacementState* later = g_history.Redo(CurrentPlacementState());
  if (!later) return false;
  Apply(port, *later);
  return true;
}

bool CanUndoPlacement() { return CanStep() && g_history.CanUndo(); }

bool CanRedoPlacement() { return CanStep() && g_history.CanRedo(); }

void ForgetPlacementHistory() {
  g_history.Clear();
  g_touchedKinds = 0;
}

}  // namespace visage
