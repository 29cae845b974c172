#pragma once

#include <cstdint>
#include <filesystem>

#include "imaging/failure.h"
#include "imaging/replace_file.h"

namespace visage {

// Writes `pixels` (BGRA, rows top-down, alpha already composed) as a 32-bit
// top-down BMP of width x |height| to `file`. The file is written under a
// temporary name in the same folder and renamed into place; on failure nothing
// is left behind, `error` (if given) names the file and the reason, and the
// result is false.
bool WritePortraitBmp(const std::uint8_t* pixels, const std::filesystem::path& file, int width,
                      int height, Failure* error = nullptr);

// The same file written and synced into `staged`, to be placed by the caller.
bool StagePortraitBmp(const std::uint8_t* pixels, const std::filesystem::path& file, int width,
                      int height, StagedFile& staged, Failure* error);

}  // namespace visage
