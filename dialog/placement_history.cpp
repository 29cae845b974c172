/*
 * Keeps undo and redo as two stacks of whole states; each step moves the present state onto one
 * and takes its replacement off the other.
 */
#include "dialog/placement_history.h"

namespace visage {

bool SamePlacement(const Placement& a, const Placement& b) {
  return a.x == b.x && a.y == b.y && a.scale == b.scale;
}

bool SameState(const PlacementState& a, const PlacementState& b) {
  for (std::size_t i = 0; i < a.stored.size(); ++i)
    if (!SamePlacement(a.stored[i], b.stored[i])) return false;
  return a.step == b.step && a.furthestStep == b.furthestStep && SamePlacement(a.live, b.live) &&
         a.touchedKinds == b.touchedKinds && a.proposalsTaken == b.proposalsTaken;
}

void PlacementHistory::Record(const PlacementState& before) {
  m_redo.clear();
  // With a limit of 0 the size test below would hold for an empty vector, and erasing from that is
  // undefined.
  if (m_limit == 0) return;
  if (m_undo.size() == m_limit) m_undo.erase(m_undo.begin());
  m_undo.push_back(before);
}

const PlacementState* PlacementHistory::Undo(const PlacementState& now) {
  if (m_undo.empty()) return nullptr;
  m_redo.push_back(now);
  // Copied out because pop_back destroys the element; the next Undo or Redo that finds a state
  // overwrites this copy.
  m_handedOut = m_undo.back();
  m_undo.pop_back();
  return &m_handedOut;
}

const PlacementState* PlacementHistory::Redo(const PlacementState& now) {
  if (m_redo.empty()) return nullptr;
  // No limit check is needed: redo entries replace ones taken from m_undo, and Record clears them,
  // so both stacks together stay within the limit.
  m_undo.push_back(now);
  m_handedOut = m_redo.back();
  m_redo.pop_back();
  return &m_handedOut;
}

void PlacementHistory::Clear() {
  m_undo.clear();
  m_redo.clear();
}

}  // namespace visage
