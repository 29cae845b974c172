#include <array>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/portrait_start.h"
#include "dialog/preview_port.h"
#include "imaging/masks.h"
#include "imaging/utf8_path.h"
#include "portrait/decimal_text.h"
#include "portrait/export_pipeline.h"
#include "portrait/make_portrait.h"
#include "portrait/portrait_kinds.h"
#include "portrait/recipe.h"
#include "portrait/saved_files.h"
#include "raster/image.h"

namespace visage {
namespace {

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

// Back to the portrait as it was before "保存", with the number to change.
void KeepPortrait(DialogPort& port) {
  port.EnableControl(IDC_SAVE, true);
  port.EnableControl(IDC_CONTINUE, false);
  port.SetFocus(IDC_RESOURCE_NUMBER);
}

// The recipe beside the files; a failure is told but loses nothing else.
std::filesystem::path SaveRecipe(DialogPort& port, std::int32_t number) {
  const Recipe recipe{PathFromUtf8(g_sourcePath), g_source->width(), g_source->height(), number,
                      StoredPlacements()};
  const auto failure = WritePortraitRecipe(recipe, kOutputFolderName);
  if (!failure) return RecipePath(kOutputFolderName, number);
  port.ShowMessage(
      MessageBoxKind::kAppWarning,
      "五个头像文件已保存，但配方文件“" + failure->file + "”未能写入：" + failure->reason + "。",
      {});
  return {};
}

}  // namespace

void OnSave(DialogPort& port) {
  if (!g_source) return;  // nothing to save: the button is stale
  // Usable on any kind once every kind is placed: the kind on show keeps what
  // the user made of it.
  PortraitKind& current = g_kinds[g_step];
  current.savedX = g_offsetX;
  current.savedY = g_offsetY;
  current.savedScale = g_scale;
  g_furthestStep = kKindCount - 1;
  port.EnableControl(IDC_NEXT_STEP, false);
  port.EnableControl(IDC_SAVE, false);
  port.EnableControl(IDC_CONTINUE, true);
  const std::int32_t number = ReadResourceNumber(port);
  const auto existing = ExistingPortraitFiles(kOutputFolderName, number);
  if (!existing.empty() &&
      !port.AskYesNo(ReplaceQuestion(number, existing), std::string(kReplaceCaption))) {
    KeepPortrait(port);
    return;
  }

  const auto failure =
      MakePortrait(*g_source, g_kinds, g_masks, StoredPlacements(), number, kOutputFolderName);
  if (failure) {
    // The portrait stays whole so the same placements can be saved again.
    port.EnableControl(IDC_SAVE, true);
    port.ShowMessage(MessageBoxKind::kAppWarning, ExportFailureText(*failure), {});
    return;
  }
  const std::filesystem::path recipe = SaveRecipe(port, number);
  g_editing = 0;
  if (PreviewPort* preview = port.Preview()) {
    preview->ShowSavedFiles(PortraitFiles(kOutputFolderName, number), recipe);
  }
  ReleaseSource(port);
  port.ClearCropView();
}

}  // namespace visage
