#pragma once

#include <array>
#include <filesystem>

#include "folder/folder_review.h"
#include "placing/face_finder.h"
#include "placing/proposal.h"
#include "raster/bitmap.h"

namespace visage {

// The five kinds' canvases of a row, exactly as their files will hold them.
using KindCanvases = std::array<raster::Bitmap, kKindCount>;

// The placements of a proposal that found a face, and which kinds it had to
// enlarge.
FaceChoice ChoiceOf(const placing::Proposal& proposal);

// Decodes the picture at `path` and proposes the placements of each of its
// faces. With `canvases`, also renders the first face's five kinds (left
// empty when there is no face or a kind cannot be rendered). A search that
// runs out of memory refuses the picture with "内存不足".
PictureSearch SearchPicture(const std::filesystem::path& path, const placing::FaceFinder& finder,
                            KindCanvases* canvases = nullptr);

// Renders the five kinds of a portrait from `path` with `placements`, as a
// save would write them. False when the picture cannot be read or a kind
// cannot be rendered.
bool RenderPictureKinds(const std::filesystem::path& path, const Placements& placements,
                        KindCanvases& canvases);

}  // namespace visage
