// Feeds arbitrary text through the readers of what users write by hand or
// keep between sessions: recipes, batch manifests, the number and placement
// values of the command line, and the commit records found in an output
// folder. Whatever a reader accepts must write
// back to text that reads back to the same values.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../imaging/fuzz/fuzz_require.h"
#include "cli/manifest.h"
#include "cli/portrait_job.h"
#include "imaging/commit_record.h"
#include "portrait/recipe.h"

namespace {

bool SamePlacement(const visage::Placement& a, const visage::Placement& b) {
  return a.x == b.x && a.y == b.y && std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0;
}

void CheckRecipe(const std::string& text) {
  const std::filesystem::path folder = "/recipes";
  std::string reason;
  const auto recipe = visage::ParseRecipe(text, folder, reason);
  if (!recipe) {
    REQUIRE(!reason.empty());
    return;
  }
  const std::string written = visage::RecipeText(*recipe, folder);
  const auto again = visage::ParseRecipe(written, folder, reason);
  REQUIRE(again);
  REQUIRE(again->source == recipe->source);
  REQUIRE(again->number == recipe->number);
  REQUIRE(again->sourceWidth == recipe->sourceWidth);
  REQUIRE(again->sourceHeight == recipe->sourceHeight);
  for (int i = 0; i < visage::kKindCount; ++i)
    REQUIRE(SamePlacement(again->placements[i], recipe->placements[i]));
}

void CheckManifest(const std::string& text) {
  std::istringstream in(text);
  for (const auto& line : visage::cli::ReadManifest(in, "/manifests")) {
    if (!line.error.empty()) continue;
    REQUIRE(!line.job.source.empty());
    for (int i = 0; i < visage::kKindCount; ++i) {
      if (line.job.fromFace[i]) continue;
      visage::Placement back;
      REQUIRE(
          visage::cli::ParsePlacement(visage::cli::FormatPlacement(line.job.placements[i]), back));
      REQUIRE(SamePlacement(back, line.job.placements[i]));
    }
  }
}

void CheckValues(const std::string& text) {
  std::int32_t number = 0;
  if (visage::cli::ParseNumber(text, number)) {
    std::int32_t back = 0;
    REQUIRE(visage::cli::ParseNumber(std::to_string(number), back) && back == number);
  }
  visage::Placement placement;
  if (visage::cli::ParsePlacement(text, placement)) {
    visage::Placement back;
    REQUIRE(visage::cli::ParsePlacement(visage::cli::FormatPlacement(placement), back));
    REQUIRE(SamePlacement(back, placement));
  }
}

// A record is only ever taken whole: every rename it gives is of its
// writer's own temporary to a plain name in the same folder.
void CheckCommitRecord(const std::string& text) {
  static const std::filesystem::path folder = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() /
                                 ("visage-commit-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  const std::filesystem::path record = folder / ".visage-4242-0.commit";
  std::ofstream(record, std::ios::binary | std::ios::trunc) << text;
  for (const visage::PendingRename& rename : visage::ReadCommitRecord(record)) {
    REQUIRE(rename.temporary.filename() == rename.temporary);
    REQUIRE(rename.final.filename() == rename.final);
    REQUIRE(rename.temporary.string().rfind(".visage-4242-", 0) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckRecipe(text);
  CheckManifest(text);
  CheckValues(text);
  CheckCommitRecord(text);
  return 0;
}
