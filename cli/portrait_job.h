#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "editing/export_pipeline.h"

namespace visage::cli {

// One portrait to make: a source file, its number and the five placements.
struct PortraitJob {
  std::filesystem::path source;
  std::int32_t number = 1;
  std::array<Placement, kKindCount> placements{};
};

// Decodes the source and writes its five files into `folder`. Returns an
// empty string on success, else the reason in one line.
std::string MakePortrait(const PortraitJob& job, const std::filesystem::path& folder);

// Prepares what every portrait needs: the kinds table and the masks.
void PrepareExport();

// Parses "X,Y,SCALE"; false for anything else.
bool ParsePlacement(const std::string& text, Placement& placement);
// Parses a whole signed 32-bit decimal; false for anything else.
bool ParseNumber(const std::string& text, std::int32_t& number);

}  // namespace visage::cli
