#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/masks.h"

namespace visage {

namespace raster {
class Image;
}

// Where the scaled source lies relative to the frame's top-left corner.
struct Placement {
  int x = 0;
  int y = 0;
  float scale = 1.0f;
};

// Why a save stopped: the file that failed (empty when nothing was attempted)
// and the reason.
struct ExportFailure {
  std::string file;
  std::string reason;
};

// "%.5d_%.5d.bmp" of the kind number and the resource number.
std::string PortraitFileName(int kindNumber, std::int32_t number);

// Creates the output folder if nothing stands at its path yet.
void EnsureOutputFolder(const std::filesystem::path& folder);

// Renders the five kinds of one portrait from their placements, reduces them,
// lays them into their canvases and writes them into `folder`, kind by kind.
// `colorImage` is the opaque picture, `alphaImage` its alpha as gray; both are
// views over the decoded source. `opaqueSource` says the alpha image is plain
// white, which lets its frames be filled instead of resampled (same pixels).
// The kinds table must be filled. Nothing is written when a mask is missing;
// a file that fails leaves no partial file.
std::optional<ExportFailure> ExportPortrait(const raster::Image& colorImage,
                                            const raster::Image& alphaImage, bool opaqueSource,
                                            const std::array<Placement, kKindCount>& placements,
                                            std::int32_t number,
                                            const std::filesystem::path& folder);

// The error box text for a failed save.
std::string ExportFailureText(const ExportFailure& failure);

}  // namespace visage
