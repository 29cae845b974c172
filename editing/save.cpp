#include <array>

#include "editing/control_ids.h"
#include "editing/decimal_text.h"
#include "editing/editing_state.h"
#include "editing/export_pipeline.h"
#include "editing/handlers.h"
#include "editing/portrait_kinds.h"
#include "imaging/masks.h"
#include "imaging/source_bmp.h"
#include "raster/image.h"

namespace visage {
namespace {

const char kOutputFolder[] = "BMPOUT";

std::int32_t ReadResourceNumber(DialogPort& port) {
  const std::string text = port.ControlText(IDC_RESOURCE_NUMBER);
  if (!text.empty()) return ParseDecimal(text);
  port.SetControlText(IDC_RESOURCE_NUMBER, FormatDecimal(1));
  return 1;
}

Placements StoredPlacements() {
  Placements placements;
  for (int i = 0; i < kKindCount; ++i)
    placements[i] = {g_kinds[i].savedX, g_kinds[i].savedY, g_kinds[i].savedScale};
  return placements;
}

}  // namespace

void OnSave(DialogPort& port) {
  PortraitKind& last = g_kinds[kKindCount - 1];
  last.savedX = g_offsetX;
  last.savedY = g_offsetY;
  last.savedScale = g_scale;
  port.EnableControl(IDC_NEXT_STEP, false);
  port.EnableControl(IDC_SAVE, false);
  port.EnableControl(IDC_CONTINUE, true);
  const std::int32_t number = ReadResourceNumber(port);

  raster::Image alphaImage = raster::Image::FromBmp32(g_alphaBmp.data(), g_alphaBmp.size());
  const bool opaque = IsOpaqueBmp32({g_colorBmp.data(), g_colorBmp.size()});
  const PortraitSource source{*g_sourceImage, alphaImage, opaque};
  auto failure = EnsureOutputFolder(kOutputFolder);
  if (!failure) {
    failure = ExportPortrait(source, g_kinds, g_masks, StoredPlacements(), number, kOutputFolder);
  }
  if (failure) {
    // The portrait stays whole so the same placements can be saved again.
    port.EnableControl(IDC_SAVE, true);
    port.ShowMessage(MessageBoxKind::kAppWarning, ExportFailureText(*failure), {});
    return;
  }
  g_editing = 0;
  g_sourceImage.reset();
  port.ClearCropView();
}

}  // namespace visage
