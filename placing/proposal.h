#pragma once

#include <array>
#include <string>
#include <vector>

#include "placing/face_finder.h"
#include "placing/place_kinds.h"

namespace visage::placing {

// The five placements proposed for one face of a picture, or why there are none.
struct Proposal {
  bool found = false;  // false: no such face, nothing proposed
  FaceLines face;
  std::array<CoveredPlacement, kPlacedKinds> kinds{};
  int faceNumber = 0;  // which face: 1 is the most confident
  int faceCount = 0;   // faces found in the picture
  // With no face found: how the picture's only face lies (kUpright: none).
  FaceTurn turned = FaceTurn::kUpright;
};

// One proposal for every upright face of a picture, the most confident first;
// when there is none, how the face found lies, if one was found turned.
struct FaceProposals {
  std::vector<Proposal> faces;
  FaceTurn turned = FaceTurn::kUpright;
  bool careful = false;  // the CNN searched
};

// Places the five kinds of the given frame sizes (by kind index) from face
// `faceNumber` of `source` (1 = the most confident). Not found, with the
// number of faces there are, when the picture has fewer.
Proposal ProposePlacements(const FaceFinder& finder, const SourcePixels& source,
                           const std::array<FrameSize, kPlacedKinds>& frames, int faceNumber = 1);

// The same from a gray copy (MakeGrayCopy(source, kDetectionLongSide)) of a
// source of the given size.
Proposal ProposeFromCopy(const FaceFinder& finder, const GrayCopy& copy, int sourceWidth,
                         int sourceHeight, const std::array<FrameSize, kPlacedKinds>& frames,
                         int faceNumber = 1);

// One proposal for every face found, the most confident first; empty when
// there is no face. The first is the one ProposeFromCopy makes.
std::vector<Proposal> ProposeAll(const FaceFinder& finder, const SourcePixels& source,
                                 const std::array<FrameSize, kPlacedKinds>& frames);
// The same from a gray copy of a source of the given size.
std::vector<Proposal> ProposeAllFromCopy(const FaceFinder& finder, const GrayCopy& copy,
                                         int sourceWidth, int sourceHeight,
                                         const std::array<FrameSize, kPlacedKinds>& frames);

// The same, the search told and asked what `hooks` say (see SearchHooks).
FaceProposals ProposeFaces(const FaceFinder& finder, const GrayCopy& copy, int sourceWidth,
                           int sourceHeight, const std::array<FrameSize, kPlacedKinds>& frames,
                           const SearchHooks& hooks = {});

// What the user should know about a proposal, one line each: no face (or not
// that many, or only a turned one); found by the careful search; lines estimated from the face box;
// kinds zoomed in to cover their frames, and why; kinds enlarged so far they look soft.
std::vector<std::string> ProposalNotes(const Proposal& proposal);

}  // namespace visage::placing
