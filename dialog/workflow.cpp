#include "dialog/control_ids.h"
#include "dialog/crop_frame.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/placement_undo.h"
#include "dialog/portrait_start.h"
#include "portrait/portrait_kinds.h"

namespace visage {

void OnNextStep(DialogPort& port) {
  const int step = g_step;
  RecordPlacementChange();
  const PortraitKind& next = g_kinds[step + 1];
  port.MoveCropView(kCropViewLeft, kCropViewTop, next.viewWidth, next.viewHeight);
  g_kinds[step].savedX = g_offsetX;
  g_kinds[step].savedY = g_offsetY;
  g_kinds[step].savedScale = g_scale;
  g_step = step + 1;
  // A kind placed before (gone back from, taken from the proposals or read
  // from a recipe) gets its own placement back; otherwise it starts where the
  // last one ended.
  if (g_step <= g_furthestStep && next.savedScale > 0.0f) {
    g_offsetX = g_liveX = next.savedX;
    g_offsetY = g_liveY = next.savedY;
    g_scale = next.savedScale;
  }
  if (g_step > g_furthestStep) g_furthestStep = g_step;
  if (g_step == kKindCount - 1) {
    port.EnableControl(IDC_NEXT_STEP, false);
    port.EnableControl(IDC_SAVE, true);
    port.SetFocus(IDC_CROP_VIEW);
  }
  port.SetControlText(IDC_KIND_CAPTION, g_kindCaptions[g_step]);
  RedrawCropView(port, g_liveX, g_liveY, port.CropViewScreenRect());
}

void OnContinue(DialogPort& port) {
  g_continueMode = 1;
  const bool unsavedPortrait = g_editing != 0;  // a failed save left it, 保存 enabled
  port.EnableControl(IDC_SAVE, false);
  OnSelectSource(port);
  // Declining to abandon it keeps the portrait at its last kind, where
  // selecting would have started over: 保存 is usable again.
  if (unsavedPortrait && g_editing && g_step == kKindCount - 1) {
    port.EnableControl(IDC_SAVE, true);
  }
}

bool OnCloseDialog(DialogPort& port) { return !g_editing || AbandonPortrait(port); }

}  // namespace visage
