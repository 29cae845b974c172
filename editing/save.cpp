#include <array>
#include <vector>

#include "editing/control_ids.h"
#include "editing/decimal_text.h"
#include "editing/editing_state.h"
#include "editing/export_pipeline.h"
#include "editing/handlers.h"
#include "editing/portrait_kinds.h"
#include "editing/portrait_start.h"
#include "editing/preview_port.h"
#include "editing/recipe.h"
#include "editing/saved_files.h"
#include "imaging/masks.h"
#include "imaging/utf8_path.h"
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

// Back to the portrait as it was before "保存", with the number to change.
void KeepPortrait(DialogPort& port) {
  port.EnableControl(IDC_SAVE, true);
  port.EnableControl(IDC_CONTINUE, false);
  port.SetFocus(IDC_RESOURCE_NUMBER);
}

// The recipe beside the files; a failure is told but loses nothing else.
std::filesystem::path SaveRecipe(DialogPort& port, std::int32_t number) {
  Recipe recipe;
  recipe.source = PathFromUtf8(g_sourcePath);
  recipe.sourceWidth = g_source->width();
  recipe.sourceHeight = g_source->height();
  recipe.number = number;
  recipe.placements = StoredPlacements();
  const std::filesystem::path file = RecipePath(kOutputFolder, number);
  std::string reason;
  if (WriteRecipe(recipe, file, reason)) return file;
  port.ShowMessage(
      MessageBoxKind::kAppWarning,
      "五个头像文件已保存，但配方文件“" + file.string() + "”未能写入：" + reason + "。", {});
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
  const auto existing = ExistingPortraitFiles(kOutputFolder, number);
  if (!existing.empty() &&
      !port.AskYesNo(ReplaceQuestion(number, existing), std::string(kReplaceCaption))) {
    KeepPortrait(port);
    return;
  }

  // Images of their own: the crop view's keeps what its redraws reuse.
  const raster::Image colorImage = g_source->ColorImage(raster::ImageReuse::kOneShot);
  const raster::Image alphaImage = g_source->AlphaImage(colorImage, raster::ImageReuse::kOneShot);
  const PortraitSource source{colorImage, alphaImage, g_source->opaque()};
  std::optional<ExportFailure> failure;
  if (auto folderFailure = EnsureOutputFolder(kOutputFolder)) {
    failure = ExportFailure{std::move(*folderFailure), 0};
  } else {
    failure = ExportPortrait(source, g_kinds, g_masks, StoredPlacements(), number, kOutputFolder);
  }
  if (failure) {
    // The portrait stays whole so the same placements can be saved again.
    port.EnableControl(IDC_SAVE, true);
    port.ShowMessage(MessageBoxKind::kAppWarning, ExportFailureText(*failure), {});
    return;
  }
  const std::filesystem::path recipe = SaveRecipe(port, number);
  g_editing = 0;
  if (PreviewPort* preview = port.Preview()) {
    preview->ShowSavedFiles(PortraitFiles(kOutputFolder, number), recipe);
  }
  ReleaseSource(port);
  port.ClearCropView();
}

}  // namespace visage
