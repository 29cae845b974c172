#pragma once

#include <cstddef>
#include <vector>

#include "portrait/export_pipeline.h"

namespace visage {

// Everything a placement change can alter in the portrait in the making: each
// kind's stored placement, the kind on show with its live placement, how far
// the portrait got, and which kinds the person placed by hand.
struct PlacementState {
  Placements stored{};
  int step = 0;
  int furthestStep = -1;
  Placement live{};
  unsigned touchedKinds = 0;  // bit i: kind i was placed by hand
  bool proposalsTaken = false;
};

bool SamePlacement(const Placement& a, const Placement& b);
bool SameState(const PlacementState& a, const PlacementState& b);

// Undo and redo of placement changes, for one portrait at a time. A change is
// recorded by the state before it; undoing hands back that state and keeps
// the one it replaces for redo; a new change drops what could be redone. At
// most `limit` changes are kept, the oldest going first.
class PlacementHistory {
 public:
  explicit PlacementHistory(std::size_t limit = kDefaultLimit) : m_limit(limit) {}

  static constexpr std::size_t kDefaultLimit = 200;

  // `before` is the state a change is about to leave.
  void Record(const PlacementState& before);
  // The state to go back to from `now`, or nullptr when there is none.
  const PlacementState* Undo(const PlacementState& now);
  // The state to go forward to from `now`, or nullptr when there is none.
  const PlacementState* Redo(const PlacementState& now);
  // The portrait ended (saved, or another picture): nothing to undo or redo.
  void Clear();

  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  std::size_t UndoCount() const { return m_undo.size(); }

 private:
  std::size_t m_limit;
  std::vector<PlacementState> m_undo;
  std::vector<PlacementState> m_redo;
  PlacementState m_handedOut;
};

}  // namespace visage
