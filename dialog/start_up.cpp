#include "dialog/control_ids.h"
#include "dialog/crop_frame.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "imaging/masks.h"
#include "portrait/decimal_text.h"
#include "portrait/make_portrait.h"
#include "portrait/portrait_kinds.h"

namespace visage {

void InitializeEditing(DialogPort& port) {
  // A save this program's last run was killed in is made whole before
  // anything looks at the numbers' files.
  FinishInterruptedSaves(kOutputFolderName);
  FillKindsTable();
  port.MoveCropView(kCropViewLeft, kCropViewTop, g_kinds[0].viewWidth, g_kinds[0].viewHeight);
  port.EnableControl(IDC_SAVE, false);
  port.EnableControl(IDC_NEXT_STEP, false);
  port.EnableControl(IDC_CONTINUE, false);
  port.EnableControl(IDC_SELECT_SOURCE, true);
  port.SetControlText(IDC_SENSITIVITY, FormatDecimal(g_sensitivity));
  LoadMasks(BuiltInMaskResources());
}

}  // namespace visage
