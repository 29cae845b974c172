#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace visage {

// Why a portrait file could not be written.
struct WriteError {
  std::filesystem::path file;
  std::string reason;  // the system's reason, e.g. "Is a directory"
};

// Composes each pixel's alpha from the kind's mask (and, for kinds 32, 33 and
// 35, the alpha canvas's green byte) into `colorPixels` in place, then writes a
// 32-bit top-down BMP of width x height to `file`. The file is written under a
// temporary name in the same folder and renamed into place; on failure nothing
// is left behind, `error` (if given) names the file and the reason, and the
// result is false.
bool WritePortraitBmp(std::uint8_t* colorPixels, const std::uint8_t* alphaPixels,
                      const std::filesystem::path& file, int width, int height, int kindIndex,
                      WriteError* error = nullptr);

}  // namespace visage
