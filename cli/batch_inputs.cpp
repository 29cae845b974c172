/*
 * Turns one batch input into jobs, trying a folder first, then a recipe file by its extension, and
 * taking anything else as a manifest. Trouble with the input as a whole goes to `error`; trouble
 * with one recipe or line stays in that job. The check for repeated numbers works on the joined
 * list of all inputs.
 */
#include "cli/batch_inputs.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <system_error>

#include "imaging/file_io.h"
#include "portrait/recipe.h"

namespace visage::cli {
namespace {

// Case counts: `a.JSON` is read as a manifest.
bool IsRecipeFile(const std::filesystem::path& path) { return path.extension() == ".json"; }

ManifestLine RecipeJob(const std::filesystem::path& file) {
  ManifestLine line;
  // Set before reading, so a recipe that fails still names its file.
  line.origin = "recipe " + file.string();
  const auto recipe = ReadRecipe(file, line.error);
  if (!recipe) return line;
  line.job.source = recipe->source;
  line.job.number = recipe->number;
  line.job.placements = recipe->placements;
  line.job.expectedSize = {{recipe->sourceWidth, recipe->sourceHeight}};
  return line;
}

std::vector<ManifestLine> RecipeFolder(const std::filesystem::path& folder, std::string& error) {
  std::vector<std::filesystem::path> files;
  std::error_code listError;
  for (std::filesystem::directory_iterator it(folder, listError), end; !listError && it != end;
       it.increment(listError)) {
    std::error_code typeError;  // a link in a loop is no recipe, and no reason to stop
    if (IsRecipeFile(it->path()) && it->is_regular_file(typeError)) files.push_back(it->path());
  }
  if (listError) {
    error = "cannot list " + folder.string() + ": " + SystemReason(listError);
    return {};
  }
  if (files.empty()) {
    error = "no recipe files (*.json) in " + folder.string();
    return {};
  }
  // Directory order is unspecified; sorting also settles which of two recipes with the same number
  // is kept, the first by name.
  std::sort(files.begin(), files.end());
  std::vector<ManifestLine> lines;
  for (const auto& file : files) lines.push_back(RecipeJob(file));
  return lines;
}

}  // namespace

std::vector<ManifestLine> ReadBatchInput(const std::filesystem::path& input, std::string& error) {
  // Left unread: a path whose status fails is taken as no folder, and the reads below report on
  // it.
  std::error_code statusError;
  if (std::filesystem::is_directory(input, statusError)) return RecipeFolder(input, error);
  if (IsRecipeFile(input)) return {RecipeJob(input)};
  std::ifstream in;
  std::string refusal = ReadRefusalReason(input);
  if (refusal.empty()) {
    in.open(input);
    if (!in) refusal = "cannot be read";
  }
  if (!refusal.empty()) {
    error = "cannot read manifest " + input.string() + ": " + refusal;
    return {};
  }
  auto lines = ReadManifest(in, input.parent_path());
  for (ManifestLine& line : lines) {
    line.origin = input.string() + " line " + std::to_string(line.lineNumber);
  }
  return lines;
}

void RefuseNumbersRepeatedAcrossInputs(std::vector<ManifestLine>& lines) {
  // Points into `lines`, which must not grow or be reordered during the loop.
  std::map<std::int32_t, const ManifestLine*> first;
  for (ManifestLine& line : lines) {
    if (!line.error.empty()) continue;
    // emplace keeps the first entry, so a third job with number 7 also names the first as its
    // maker.
    const auto [earlier, isNew] = first.emplace(line.job.number, &line);
    if (isNew) continue;
    line.error = "number " + std::to_string(line.job.number) + " is already made by " +
                 earlier->second->origin;
  }
}

}  // namespace visage::cli
