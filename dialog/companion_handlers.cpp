/*
 * Moves between portrait kinds, shifts and zooms the picture without a mouse drag, and works out
 * which placements a preview should draw. All of it acts on the shared editing globals: a change
 * first records the state before it for undo, then sets the committed and live placement, then
 * redraws. When the user changes kind, the placement on hand is stored in g_kinds and the target's
 * stored one comes back from there.
 */
#include "dialog/companion_handlers.h"

#include <algorithm>

#include "dialog/control_ids.h"
#include "dialog/crop_frame.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/placement_undo.h"
#include "dialog/zoom_pivot.h"
#include "portrait/crop_geometry.h"
#include "portrait/portrait_kinds.h"

namespace visage {
namespace {

bool Placing() { return g_editing && g_sourceImage != nullptr; }

// Takes the committed offsets, not the live ones. g_furthestStep only rises here, so going back
// from kind 3 to kind 1 leaves 3 reachable.
void StoreCurrentKind() {
  PortraitKind& kind = g_kinds[g_step];
  kind.savedX = g_offsetX;
  kind.savedY = g_offsetY;
  kind.savedScale = g_scale;
  g_furthestStep = std::max(g_furthestStep, g_step);
}

void SetPlacement(int x, int y, float scale) {
  g_offsetX = g_liveX = x;
  g_offsetY = g_liveY = y;
  g_scale = scale;
}

void Redraw(DialogPort& port) { RedrawCropView(port, g_liveX, g_liveY, port.CropViewClientRect()); }

// Zooms to `scale` keeping the source pixel under `pivot` (frame pixels) in place.
void ZoomKeeping(DialogPort& port, float scale, Point pivot) {
  // A zoom inside a drag is not recorded here: the button release records the whole gesture
  // against the state kept at the press.
  if (scale != g_scale && !DragInProgress()) {
    RecordPlacementChange();
    MarkCurrentKindTouched();
  }
  // Both offsets are shifted, since they differ during a drag and OnMouseMove goes on working from
  // the committed one.
  const Point committed = OffsetKeepingPivot({g_offsetX, g_offsetY}, pivot, g_scale, scale);
  const Point live = OffsetKeepingPivot({g_liveX, g_liveY}, pivot, g_scale, scale);
  g_offsetX = committed.x;
  g_offsetY = committed.y;
  g_liveX = live.x;
  g_liveY = live.y;
  g_scale = scale;
  Redraw(port);
}

}  // namespace

// The kind in the making is placed too, so a way back leads forward again.
bool CanGoToKind(int index) {
  return Placing() && !DragInProgress() && index >= 0 && index < kKindCount &&
         index <= std::max(g_furthestStep, g_step);
}

void OnGoToKind(DialogPort& port, int index) {
  if (!CanGoToKind(index) || index == g_step) return;
  // Recorded before StoreCurrentKind, so that undo also brings back the kind's earlier stored
  // placement and g_furthestStep.
  RecordPlacementChange();
  StoreCurrentKind();
  const PortraitKind& kind = g_kinds[index];
  // A saved scale of 0 means nothing is stored yet; the kind then starts from the placement on
  // hand.
  if (kind.savedScale > 0.0f) SetPlacement(kind.savedX, kind.savedY, kind.savedScale);
  EnterKind(port, index);
}

void EnterKind(DialogPort& port, int index) {
  const PortraitKind& kind = g_kinds[index];
  g_step = index;
  port.MoveCropView(kCropViewLeft, kCropViewTop, kind.viewWidth, kind.viewHeight);
  const bool last = index == kKindCount - 1;
  // Once the last kind has been stored, saving stays possible on the earlier kinds too.
  const bool saveable = last || g_furthestStep == kKindCount - 1;
  port.EnableControl(IDC_NEXT_STEP, !last);
  port.EnableControl(IDC_SAVE, saveable);
  port.SetControlText(IDC_KIND_CAPTION, g_kindCaptions[index]);
  // The keys move the picture wherever the focus is; Enter saves once it can.
  port.SetFocus(saveable ? IDC_SAVE : IDC_CROP_VIEW);
  Redraw(port);
}

void OnMoveBy(DialogPort& port, int dx, int dy) {
  // Refused during a drag, because SetPlacement would overwrite the live offset the drag is
  // building.
  if (!Placing() || DragInProgress()) return;
  RecordPlacementChange();
  MarkCurrentKindTouched();
  SetPlacement(g_offsetX + dx, g_offsetY + dy, g_scale);
  Redraw(port);
}

void OnZoomAboutCentre(DialogPort& port, bool in) {
  if (!Placing()) return;
  const Rect frame = port.CropViewClientRect();
  const float scale = in ? ZoomIn(g_scale, g_sensitivity) : ZoomOut(g_scale, g_sensitivity);
  ZoomKeeping(port, scale, {frame.width() / 2, frame.height() / 2});
}

// Steps as the wheel's own zoom does, one per notch of rotation.
void OnZoomAbout(DialogPort& port, int delta, Point framePoint) {
  if (!Placing()) return;
  if ((delta > 0 && g_wheelDelta < 0) || (delta < 0 && g_wheelDelta > 0)) g_wheelDelta = 0;
  // With 80 kept, a delta of 200 makes 280: two steps in, and 40 kept for the next message.
  g_wheelDelta += delta;
  float scale = g_scale;
  for (; g_wheelDelta >= kWheelNotch; g_wheelDelta -= kWheelNotch)
    scale = ZoomIn(scale, g_sensitivity);
  for (; g_wheelDelta <= -kWheelNotch; g_wheelDelta += kWheelNotch)
    scale = ZoomOut(scale, g_sensitivity);
  // The steps are gathered first, so several notches in one message make a single undo step.
  ZoomKeeping(port, scale, framePoint);
}

std::array<Placement, kKindCount> PreviewPlacements() {
  std::array<Placement, kKindCount> placements;
  for (int i = 0; i < kKindCount; ++i) {
    const PortraitKind& kind = g_kinds[i];
    // With g_step 1 and g_furthestStep 2, kind 1 gets the live placement, kinds 0 and 2 their
    // stored ones, and kinds 3 and 4 the live one again.
    const bool stored = kind.savedScale > 0.0f && i <= g_furthestStep;
    if (g_editing && i == g_step) {
      placements[i] = {g_liveX, g_liveY, g_scale};
    } else if (stored) {
      placements[i] = {kind.savedX, kind.savedY, kind.savedScale};
    } else {
      placements[i] = {g_liveX, g_liveY, g_scale};
    }
  }
  return placements;
}

}  // namespace visage
