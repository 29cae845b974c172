#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "portrait/export_pipeline.h"

namespace visage {

inline constexpr const char* kRecipeFormat = "visage-recipe";
inline constexpr int kRecipeVersion = 1;

// What it takes to make one portrait again: the source, the picture size it
// had, the number and the five placements.
struct Recipe {
  std::filesystem::path source;  // absolute once read; as given when written
  std::int32_t sourceWidth = 0;
  std::int32_t sourceHeight = 0;
  std::int32_t number = 1;
  std::array<Placement, kKindCount> placements{};
};

// "NNNNN.json", the number as in the portrait file names.
std::string RecipeFileName(std::int32_t number);

// The shortest decimal text that reads back to the same float, whatever the
// C locale ("1.03", "0.1000004", "2").
std::string ScaleText(float scale);

// The recipe as JSON text, keys in a fixed order; the source is written
// relative to `recipeFolder` where it can be.
std::string RecipeText(const Recipe& recipe, const std::filesystem::path& recipeFolder);

// Writes the recipe to `file` (folder created if missing) through a temporary
// file; the failure names the file and why, and nothing is left behind.
std::optional<Failure> WriteRecipe(const Recipe& recipe, const std::filesystem::path& file);

// Reads a recipe; a relative source is taken from the recipe's folder. On
// failure `error` names the file and the reason.
std::optional<Recipe> ReadRecipe(const std::filesystem::path& file, std::string& error);
std::optional<Recipe> ParseRecipe(const std::string& text, const std::filesystem::path& folder,
                                  std::string& reason);

// Empty when the recipe's source file is there, else the message naming it.
std::string SourceGoneMessage(const Recipe& recipe, const std::filesystem::path& recipeFile);

// Empty when the decoded source still has the recorded size, else the message.
std::string SourceSizeMismatch(const Recipe& recipe, const std::filesystem::path& recipeFile,
                               int width, int height);

}  // namespace visage
