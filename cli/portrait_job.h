#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "editing/export_pipeline.h"
#include "imaging/failure.h"

namespace visage::cli {

// One portrait to make: a source file, its number and the five placements.
struct PortraitJob {
  std::filesystem::path source;
  std::int32_t number = 1;
  Placements placements{};
  // From a recipe: the picture size the source had, refused when it changed.
  std::optional<std::pair<std::int32_t, std::int32_t>> expectedSize;
};

// Decodes the source and writes its five files into `folder` (created when
// missing) with the standard kinds and the built-in masks. The failure names
// the file at fault (the source, the folder or an output file) and why.
std::optional<Failure> MakePortrait(const PortraitJob& job, const std::filesystem::path& folder);

// A failure as one line for the terminal: "FILE: REASON", or the reason alone.
std::string FailureLine(const Failure& failure);

// Parses "X,Y,SCALE"; false for anything else.
bool ParsePlacement(const std::string& text, Placement& placement);
// Parses a whole signed 32-bit decimal: an optional sign, then decimal digits
// only; false for anything else.
bool ParseNumber(const std::string& text, std::int32_t& number);

}  // namespace visage::cli
