/*
 * Turns a decoded source or a picture file into portrait files. The order-based MakePortrait loads
 * the picture, lets the placement step adjust a copy of the placements, checks the recorded size
 * and then hands over to the overload that creates the folder and exports. The remaining functions
 * clean up temporaries and write the recipe.
 */
#include "portrait/make_portrait.h"

#include "imaging/temporary_files.h"
#include "imaging/utf8_path.h"
#include "portrait/recipe.h"
#include "portrait/saved_files.h"
#include "portrait/source_picture.h"
#include "raster/image.h"

namespace visage {
namespace {

std::optional<Failure> SizeChanged(const std::filesystem::path& source,
                                   const RecordedSize& expected, const LoadedSource& picture) {
  // Both sides must match: 200 × 100 recorded and 100 × 200 now is refused, although the pixel
  // count is equal.
  if (picture.width() == expected.width && picture.height() == expected.height) return std::nullopt;
  const char* when = expected.record == SizeRecord::kRecipe ? "配方记录为 " : "查找人脸时为 ";
  return Failure{source.string(),
                 std::string("尺寸已改变：") + when + std::to_string(expected.width) + " × " +
                     std::to_string(expected.height) + "，现在为 " +
                     std::to_string(picture.width()) + " × " + std::to_string(picture.height())};
}

}  // namespace

std::optional<ExportFailure> MakePortrait(const LoadedSource& source, const KindsTable& kinds,
                                          const KindMasks& masks, const Placements& placements,
                                          std::int32_t number,
                                          const std::filesystem::path& folder) {
  // The count is 0 because no portrait file has been placed yet.
  if (auto failure = EnsureOutputFolder(folder)) return ExportFailure{std::move(*failure), 0};
  // Images of their own, used once: they keep their halvings for the five
  // kinds, nothing else.
  const raster::Image color = source.ColorImage(raster::ImageReuse::kOneShot);
  // Declared after `color`, which it depends on, so it is also destroyed first.
  const raster::Image alpha = source.AlphaImage(color, raster::ImageReuse::kOneShot);
  const PortraitSource picture{color, alpha, source.opaque()};
  return ExportPortrait(picture, kinds, masks, placements, number, folder);
}

std::optional<Failure> MakePortrait(const PortraitOrder& order, const std::filesystem::path& folder,
                                    std::vector<std::string>* notes, const PlacementStep& place) {
  SourcePicture picture;
  if (auto failure = LoadSourcePicture(order.source, picture, /*alphaImage=*/false)) return failure;
  if (notes && !picture.note.empty()) notes->push_back(picture.note);
  // The note is read before this line because `picture` is moved from here.
  const LoadedSource source(Utf8FromPath(order.source), std::move(picture));
  Placements placements = order.placements;
  // Runs before the size check, so its failure is the one reported when both would refuse.
  if (place)
    if (auto failure = place(source, placements)) return failure;
  if (order.expectedSize)
    if (auto failure = SizeChanged(order.source, *order.expectedSize, source)) return failure;
  // Moving into a Failure keeps the file and reason but drops placedKinds.
  if (auto failure =
          MakePortrait(source, StandardKinds(), BuiltInMasks(), placements, order.number, folder))
    return std::move(*failure);
  return std::nullopt;
}

void FinishInterruptedSaves(const std::filesystem::path& folder) {
  for (const std::filesystem::path& each : {folder, folder / "recipes"}) {
    std::error_code error;
    // The error_code overload makes a folder that is missing or can't be queried be skipped
    // instead of throwing.
    if (std::filesystem::is_directory(each, error)) RemoveStaleTemporaries(each);
  }
}

std::optional<Failure> WritePortraitRecipe(const Recipe& recipe,
                                           const std::filesystem::path& folder) {
  return WriteRecipe(recipe, RecipePath(folder, recipe.number));
}

}  // namespace visage
