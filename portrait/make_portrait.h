#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/failure.h"
#include "portrait/export_pipeline.h"
#include "portrait/loaded_source.h"
#include "portrait/output_folder.h"
#include "portrait/recipe.h"

namespace visage {

// Where the picture size a set of placements was made for was recorded; the
// refusal of a changed picture names it.
enum class SizeRecord { kRecipe, kFaceSearch };

struct RecordedSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  SizeRecord record = SizeRecord::kRecipe;
};

// One portrait to make from a picture file: the source, its number and the
// five placements, and the size they were made for where one was recorded.
struct PortraitOrder {
  std::filesystem::path source;
  std::int32_t number = 1;
  Placements placements{};
  std::optional<RecordedSize> expectedSize;
};

// Runs on the decoded source before the export: may change the placements
// (those made from the face), or stop the portrait with a failure.
using PlacementStep = std::function<std::optional<Failure>(const LoadedSource&, Placements&)>;

// Writes the five files of `placements` of a decoded source into `folder`,
// created when missing: five files or none (see ExportPortrait).
std::optional<ExportFailure> MakePortrait(const LoadedSource& source, const KindsTable& kinds,
                                          const KindMasks& masks, const Placements& placements,
                                          std::int32_t number, const std::filesystem::path& folder);

// Decodes the order's source, adds its decoding note to `notes`, runs `place`,
// refuses a picture whose size is no longer the recorded one, and writes its
// five files with the standard kinds and the built-in masks. The failure
// names the file at fault (the source, the folder or an output file) and why.
std::optional<Failure> MakePortrait(const PortraitOrder& order, const std::filesystem::path& folder,
                                    std::vector<std::string>* notes = nullptr,
                                    const PlacementStep& place = {});

// Finishes what writers killed while saving into `folder` (and its recipes)
// left there: a save interrupted between its renames is completed from its
// commit record, stray temporaries are removed. Run when a program that
// writes there starts, and by every save.
void FinishInterruptedSaves(const std::filesystem::path& folder);

// Writes the recipe of a portrait just made into `folder`/recipes; the
// failure names the recipe file and why.
std::optional<Failure> WritePortraitRecipe(const Recipe& recipe,
                                           const std::filesystem::path& folder);

}  // namespace visage
