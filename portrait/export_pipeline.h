#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/failure.h"
#include "imaging/masks.h"
#include "portrait/portrait_kinds.h"

namespace visage {

namespace raster {
class Bitmap;
class Image;
}  // namespace raster

// Where the scaled source lies relative to the frame's top-left corner.
struct Placement {
  int x = 0;
  int y = 0;
  float scale = 1.0f;
};

using Placements = std::array<Placement, kKindCount>;

// The decoded source as the export reads it: `color` is the opaque picture,
// `alpha` its alpha as gray (made with raster::ImageTone::kGray), both views
// over the decoded source. `opaque` says
// the alpha image is plain white, which lets its frames be filled instead of
// resampled (same pixels).
struct PortraitSource {
  const raster::Image& color;
  const raster::Image& alpha;
  bool opaque = false;
};

// "%.5d_%.5d.bmp" of the kind number and the resource number.
std::string PortraitFileName(int kindNumber, std::int32_t number);

// Creates the output folder, and any folder above it, if nothing stands at its
// path yet. The failure names the folder and the reason of the step that
// failed.
std::optional<Failure> EnsureOutputFolder(const std::filesystem::path& folder);

// The masks compiled into the program, found once.
const KindMasks& BuiltInMasks();

// Renders kind `kindIndex` of a portrait into exactly the pixels its file
// holds: `canvas` becomes the kind's output canvas (outWidth x outHeight,
// BGRA, rows top-down), the reduced colour render with the alpha composed by
// the kind's rule from its mask. The failure (no file named) says why the
// kind cannot be made: a missing mask, a mask grid that does not fit the
// kind, or memory that cannot be had.
std::optional<Failure> RenderKindCanvas(const PortraitSource& source, const KindsTable& kinds,
                                        const KindMasks& masks, int kindIndex,
                                        const Placement& placement, raster::Bitmap& canvas);

// Why a save failed, and how many of its files (kinds 32 on) were placed
// before it did: 0 unless a rename failed after every file was staged.
struct ExportFailure : Failure {
  int placedKinds = 0;
};

// Renders the five kinds with RenderKindCanvas and writes them into `folder`
// after removing the temporary files that writers killed before they finished
// left there. Five files or none: each is written and synced under a
// temporary name, and they are renamed into place only once all five are, so
// a failed render or write leaves the number's old files untouched. An
// exception on the way (as when memory runs out) is a failure like any other.
std::optional<ExportFailure> ExportPortrait(const PortraitSource& source, const KindsTable& kinds,
                                            const KindMasks& masks, const Placements& placements,
                                            std::int32_t number,
                                            const std::filesystem::path& folder);

// The error box text for a failed save.
std::string ExportFailureText(const ExportFailure& failure);

}  // namespace visage
