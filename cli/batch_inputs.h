#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/manifest.h"

namespace visage::cli {

// The portraits one batch input asks for: a recipe file (.json), a folder
// whose recipe files are taken in name order, or a manifest. `error` says
// why the input itself cannot be read; a bad recipe or line is a job whose
// error names it.
std::vector<ManifestLine> ReadBatchInput(const std::filesystem::path& input, std::string& error);

// Refuses a job whose number an earlier good job of another input already
// has, naming both: the five files of one number must come from one place.
void RefuseNumbersRepeatedAcrossInputs(std::vector<ManifestLine>& lines);

}  // namespace visage::cli
