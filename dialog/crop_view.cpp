/*
 * Turns mouse input into the crop view's placement and composes the frame that shows it. A press
 * sets the anchor and keeps the state before the drag, moves shift only the live offset, and the
 * release commits it and records one undo step. The wheel changes the scale and leaves the offsets
 * alone.
 */
#include "dialog/control_ids.h"
#include "dialog/crop_frame.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/placement_undo.h"
#include "portrait/crop_geometry.h"
#include "portrait/decimal_text.h"
#include "raster/surface.h"

namespace visage {
namespace {

// The placements as the drag in progress found them.
PlacementState g_beforeDrag;

// Records `before` and marks the kind on show when the placement moved.
void RecordIfMoved(const PlacementState& before) {
  // Reads the committed offsets, so a caller commits first. A click without movement leaves no
  // undo step.
  const Placement now{g_offsetX, g_offsetY, g_scale};
  if (SamePlacement(before.live, now)) return;
  RecordPlacementChange(before);
  MarkCurrentKindTouched();
}

}  // namespace

void RedrawCropView(DialogPort& port, int x, int y, const Rect& viewRect) {
  raster::Bitmap& frame = WhiteCropFrame(viewRect.width(), viewRect.height());
  if (!g_sourceImage) return port.ShowCropFrame(frame);  // no picture: a white frame
  const float scale = g_scale;
  raster::Image& image = *g_sourceImage;
  const int drawWidth = DrawnSize(image.width(), scale);
  const int drawHeight = DrawnSize(image.height(), scale);
  raster::Surface surface(frame);
  surface.SetInterpolationMode(raster::InterpolationMode::kHighQuality);
  surface.DrawImage(image, x, y, drawWidth, drawHeight);
  // The window keeps its own copy, so the shared frame can be cleared at the next redraw.
  port.ShowCropFrame(frame);
}

void OnLButtonDown(DialogPort& port, unsigned /*flags*/, Point point) {
  if (InsideFrame(port.CropViewClientRect(), point) && g_sourceImage) {
    // A nonzero anchor is what DragInProgress takes for an open drag.
    g_anchorX = point.x;
    g_anchorY = point.y;
    // Kept at the press, because the wheel may change g_scale before the release.
    g_beforeDrag = CurrentPlacementState();
  }
}

void OnMouseMove(DialogPort& port, unsigned flags, Point point) {
  const Rect frame = port.CropViewClientRect();
  if (!InsideFrame(frame, point)) {
    port.SetCursor(CursorShape::kArrow);
    return;
  }
  port.SetCursor(CursorShape::kHand);
  const bool dragOpen = DragInProgress();
  if ((flags & MK_LBUTTON) && g_sourceImage && dragOpen) {
    // Worked out from the committed offset and the anchor each time, not from the last live
    // position, so skipped mouse messages lose nothing.
    const Point live = DragPosition({g_offsetX, g_offsetY}, {g_anchorX, g_anchorY}, point);
    g_liveX = live.x;
    g_liveY = live.y;
    RedrawCropView(port, g_liveX, g_liveY, frame);
  }
}

void OnLButtonUp(DialogPort& /*port*/, unsigned /*flags*/, Point /*point*/) {
  if (!g_sourceImage) return;
  // Read before the anchor is cleared below, which ends the drag.
  const bool dragged = DragInProgress();
  g_offsetX = g_liveX;
  g_offsetY = g_liveY;
  g_anchorX = g_anchorY = 0;
  if (dragged) RecordIfMoved(g_beforeDrag);
}

void OnMouseWheel(DialogPort& port, unsigned /*flags*/, int delta, Point screenPoint) {
  // The wheel's point is in screen coordinates, hence this rectangle; RedrawCropView can take it
  // too, as it reads only the size.
  const Rect frame = port.CropViewScreenRect();
  if (!InsideFrame(frame, screenPoint) || !g_sourceImage) return;
  // Fine wheels and touchpads send a notch in many small parts: one step per
  // notch's worth, the rest kept; turning back drops what was kept.
  if ((delta > 0 && g_wheelDelta < 0) || (delta < 0 && g_wheelDelta > 0)) g_wheelDelta = 0;
  g_wheelDelta += delta;
  const PlacementState before = CurrentPlacementState();
  // With 70 kept, a delta of 100 makes 170: one step in, 50 kept.
  for (; g_wheelDelta >= kWheelNotch; g_wheelDelta -= kWheelNotch) {
    g_scale = ZoomIn(g_scale, g_sensitivity);
  }
  for (; g_wheelDelta <= -kWheelNotch; g_wheelDelta += kWheelNotch) {
    g_scale = ZoomOut(g_scale, g_sensitivity);
  }
  // During a drag the release records the zoom together with the move.
  if (!DragInProgress()) RecordIfMoved(before);
  RedrawCropView(port, g_liveX, g_liveY, frame);
}

void OnSensitivityDown(DialogPort& port) {
  if (g_sensitivity > kMinSensitivity) --g_sensitivity;
  port.SetControlText(IDC_SENSITIVITY, FormatDecimal(g_sensitivity));
}

void OnSensitivityUp(DialogPort& port) {
  if (g_sensitivity < kMaxSensitivity) ++g_sensitivity;
  port.SetControlText(IDC_SENSITIVITY, FormatDecimal(g_sensitivity));
}

}  // namespace visage
