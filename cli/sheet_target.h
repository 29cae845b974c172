#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "imaging/failure.h"

namespace visage::cli {

// Why the contact sheet of `inputs` cannot be written at `sheet` (or at the
// pages it is cut into), found before any work:
// it is one of `inputs` (the same file, whatever the name), or a file cannot
// be written there (a folder at its name, a missing or unwritable folder).
// Nothing when it can.
std::optional<Failure> SheetTargetProblem(const std::filesystem::path& sheet,
                                          const std::vector<std::filesystem::path>& inputs);

}  // namespace visage::cli
