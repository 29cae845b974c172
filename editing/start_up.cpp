/*
 * Sets the editing dialog's first state: kinds table, crop view, buttons, sensitivity text and
 * masks. Only the source can be chosen yet.
 */
#include "editing/control_ids.h"
#include "editing/crop_frame.h"
#include "editing/decimal_text.h"
#include "editing/editing_state.h"
#include "editing/handlers.h"
#include "editing/portrait_kinds.h"
#include "imaging/masks.h"

namespace visage {

void InitializeEditing(DialogPort& port) {
  FillKindsTable();
  // The view takes its size from g_kinds[0], so FillKindsTable has to run before this.
  port.MoveCropView(kCropViewLeft, kCropViewTop, g_kinds[0].viewWidth, g_kinds[0].viewHeight);
  port.EnableControl(IDC_SAVE, false);
  port.EnableControl(IDC_NEXT_STEP, false);
  port.EnableControl(IDC_CONTINUE, false);
  port.EnableControl(IDC_SELECT_SOURCE, true);
  port.SetControlText(IDC_SENSITIVITY, FormatDecimal(g_sensitivity));
  LoadMasks(BuiltInMaskResources());
}

}  // namespace visage
