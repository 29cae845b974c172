/*
 * Turns one picture file into face placements and, on request, into the rendered canvases of its
 * kinds. A search decodes the file once, looks for faces in a gray copy, converts each proposal
 * into a FaceChoice and renders the first face from the pixels it already holds.
 * RenderPictureKinds decodes the file anew and takes its placements from the caller, but draws
 * through the same RenderKinds, so both give the same canvases for the same placements.
 */
#include "folder/folder_search.h"

#include <new>

#include "placing/placing_messages.h"
#include "portrait/proposed_placements.h"
#include "portrait/source_picture.h"
#include "raster/image.h"

namespace visage {
namespace {

// Renders from a decoded picture; the canvases of kinds that fail stay empty.
bool RenderKinds(const SourcePicture& picture, const Placements& placements,
                 KindCanvases& canvases) {
  const ByteBuffer& bmp = picture.colorBmp;
  const raster::Image color = raster::Image::FromBmp32(
      bmp.data(), bmp.size(), raster::ImageTone::kColour, raster::ImageReuse::kOneShot);
  const raster::Image alpha = AlphaImageOf(picture, color, raster::ImageReuse::kOneShot);
  const PortraitSource source{color, alpha, picture.opaque};
  bool all = true;
  for (int i = 0; i < kKindCount; ++i) {
    // A result that tests true is a failure. The canvas is emptied so that nothing half drawn is
    // left in it, and the loop goes on, so one bad kind does not cost the others.
    if (RenderKindCanvas(source, StandardKinds(), BuiltInMasks(), i, placements[i], canvases[i])) {
      canvases[i] = {};
      all = false;
    }
  }
  return all;
}

}  // namespace

FaceChoice ChoiceOf(const placing::Proposal& proposal) {
  FaceChoice choice;
  choice.placements = ProposedPlacements(proposal);
  for (int i = 0; i < kKindCount; ++i) {
    choice.enlarged[i] = proposal.kinds[i].enlarged;
    choice.soft[i] = proposal.kinds[i].soft;
  }
  choice.face = proposal.face;
  choice.slowDetector = proposal.face.careful;
  // foundTurned stays false: a face found only turned is no face (the
  // search's `turned` says how it lies).
  return choice;
}

namespace {

PictureSearch Search(const std::filesystem::path& path, const placing::FaceFinder& finder,
                     KindCanvases* canvases) {
  PictureSearch search;
  SourcePicture picture;
  if (const auto failure = LoadSourcePicture(path, picture, /*alphaImage=*/false)) {
    search.refusal = failure->reason;
    return search;
  }
  const placing::SourcePixels pixels =
      placing::PixelsOfBmp32({picture.colorBmp.data(), picture.colorBmp.size()});
  search.width = pixels.width;
  search.height = pixels.height;
  // The full size goes in beside the gray copy because the placements must fit the picture itself,
  // not the copy searched.
  const placing::FaceProposals found =
      placing::ProposeFaces(finder, placing::MakeGrayCopy(pixels, placing::kDetectionLongSide),
                            pixels.width, pixels.height, KindFrames());
  for (const placing::Proposal& proposal : found.faces) search.faces.push_back(ChoiceOf(proposal));
  if (found.turned != placing::FaceTurn::kUpright)
    search.turned = placing::NoFaceText(found.turned);
  // The result of RenderKinds is dropped on purpose: a kind that fails shows as an empty canvas,
  // and the faces found still count.
  if (canvases && !search.faces.empty())
    RenderKinds(picture, search.faces.front().placements, *canvases);
  return search;
}

}  // namespace

PictureSearch SearchPicture(const std::filesystem::path& path, const placing::FaceFinder& finder,
                            KindCanvases* canvases) {
  // The try covers decoding, detection and rendering alike. Other exceptions pass through to the
  // caller.
  try {
    return Search(path, finder, canvases);
  } catch (const std::bad_alloc&) {  // dlib's detector allocates as it goes
    // A fresh result is returned, so faces found before memory ran out are dropped.
    return {"内存不足", {}, 0, 0};
  }
}

bool RenderPictureKinds(const std::filesystem::path& path, const Placements& placements,
                        KindCanvases& canvases) {
  SourcePicture picture;
  // When the picture cannot be read, `canvases` keeps what the caller had in it.
  if (LoadSourcePicture(path, picture, /*alphaImage=*/false)) return false;
  return RenderKinds(picture, placements, canvases);
}

}  // namespace visage
