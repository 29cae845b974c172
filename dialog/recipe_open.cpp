/*
 * Reopens a portrait from stored placements, taken either from a recipe file or from a folder's
 * row. Both entry points do nothing during a drag, decode the picture into a local first, and ask
 * about abandoning the portrait in progress only once that has succeeded, so an unusable file
 * costs the user nothing. ShowStoredPortrait then fills the shared editing globals and the
 * controls.
 */
#include "dialog/companion_handlers.h"
#include "dialog/control_ids.h"
#include "dialog/crop_frame.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/portrait_start.h"
#include "imaging/utf8_path.h"
#include "portrait/decimal_text.h"
#include "portrait/messages.h"
#include "portrait/portrait_kinds.h"
#include "portrait/recipe.h"
#include "portrait/source_picture.h"
#include "raster/image.h"

namespace visage {
namespace {

void Refuse(DialogPort& port, const std::string& text) {
  port.ShowMessage(MessageBoxKind::kDialog, text, std::string(kErrorCaption));
}

// False means the reason has already been shown and the caller must stop; after a size mismatch
// `out` still holds the decoded picture.
bool DecodeRecipeSource(DialogPort& port, const Recipe& recipe, const std::string& recipeFile,
                        SourcePicture& out) {
  if (const std::string gone = SourceGoneMessage(recipe, recipeFile); !gone.empty()) {
    Refuse(port, gone);
    return false;
  }
  if (const auto failure = LoadSourcePicture(recipe.source, out, /*alphaImage=*/false)) {
    Refuse(port, "配方文件“" + recipeFile + "”的源图片“" + recipe.source.string() + "”无法使用：" +
                     failure->reason);
    return false;
  }
  // The size is read from the decoded pixels: placements stored for a picture of another size
  // would frame the wrong part of this one.
  const raster::Image probe = raster::Image::FromBmp32(out.colorBmp.data(), out.colorBmp.size());
  const std::string mismatch =
      SourceSizeMismatch(recipe, recipeFile, probe.width(), probe.height());
  if (!mismatch.empty()) Refuse(port, mismatch);
  return mismatch.empty();
}

// The picture becomes the current source with its number and its five
// placements stored, at kind 32.
void ShowStoredPortrait(DialogPort& port, const std::string& path, SourcePicture picture,
                        std::int32_t number, const Placements& placements) {
  InstallSource(port, std::make_shared<const LoadedSource>(path, std::move(picture)));
  port.SetControlText(IDC_SOURCE_PATH, g_sourcePath);
  for (int i = 0; i < kKindCount; ++i) {
    const Placement& p = placements[i];
    g_kinds[i].savedX = p.x;
    g_kinds[i].savedY = p.y;
    g_kinds[i].savedScale = p.scale;
  }
  // With the last step counted as reached, OnNextStep gives each kind with a stored scale above
  // zero its own placement back instead of carrying the previous kind's over.
  g_furthestStep = kKindCount - 1;
  g_step = 0;
  g_offsetX = g_liveX = placements[0].x;
  g_offsetY = g_liveY = placements[0].y;
  g_scale = placements[0].scale;
  port.SetControlText(IDC_RESOURCE_NUMBER, FormatDecimal(number));
  port.MoveCropView(kCropViewLeft, kCropViewTop, g_kinds[0].viewWidth, g_kinds[0].viewHeight);
  BeginAtFirstKind(port);
  // Every kind is placed: it can be saved as it is, with Enter.
  port.EnableControl(IDC_SAVE, true);
  // Must follow BeginAtFirstKind, which moves the focus to the crop view.
  port.SetFocus(IDC_SAVE);
  RedrawCropView(port, g_liveX, g_liveY, port.CropViewClientRect());
}

}  // namespace

void OnOpenRecipe(DialogPort& port, const std::string& recipeFile) {
  if (DragInProgress()) return;
  std::string error;
  const std::optional<Recipe> recipe = ReadRecipe(PathFromUtf8(recipeFile), error);
  if (!recipe) return Refuse(port, error);
  SourcePicture picture;
  if (!DecodeRecipeSource(port, *recipe, recipeFile, picture)) return;
  // Only a recipe that can be used puts the portrait on hand at stake.
  if (g_editing && !AbandonPortrait(port)) return;

  ShowStoredPortrait(port, recipe->source.string(), std::move(picture), recipe->number,
                     recipe->placements);
}

// True only once the portrait is on show; a drag, an unusable picture or a declined abandon gives
// false. A row brings no picture size, so none is compared here.
bool OnOpenFolderRow(DialogPort& port, const std::filesystem::path& source, std::int32_t number,
                     const Placements& placements) {
  if (DragInProgress()) return false;
  SourcePicture picture;
  if (const auto failure = LoadSourcePicture(source, picture, /*alphaImage=*/false)) {
    Refuse(port, "“" + source.string() + "”无法使用：" + failure->reason);
    return false;
  }
  if (g_editing && !AbandonPortrait(port)) return false;
  ShowStoredPortrait(port, source.string(), std::move(picture), number, placements);
  return true;
}

}  // namespace visage
