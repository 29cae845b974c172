#include "placing/proposal.h"

#include "placing/placing_messages.h"

namespace visage::placing {

Proposal ProposePlacements(const FaceFinder& finder, const SourcePixels& source,
                           const std::array<FrameSize, kPlacedKinds>& frames) {
  return ProposeFromCopy(finder, MakeGrayCopy(source, kDetectionLongSide), source.width,
                         source.height, frames);
}

Proposal ProposeFromCopy(const FaceFinder& finder, const GrayCopy& copy, int sourceWidth,
                         int sourceHeight, const std::array<FrameSize, kPlacedKinds>& frames) {
  Proposal proposal;
  const std::optional<FaceLines> face = finder.FindInCopy(copy);
  if (!face) return proposal;
  proposal.found = true;
  proposal.face = *face;
  proposal.kinds = PlaceKinds(*face, sourceWidth, sourceHeight, frames);
  return proposal;
}

std::vector<Proposal> ProposeAll(const FaceFinder& finder, const SourcePixels& source,
                                 const std::array<FrameSize, kPlacedKinds>& frames) {
  std::vector<Proposal> proposals;
  for (const FaceLines& face : finder.FindAll(source)) {
    Proposal& proposal = proposals.emplace_back();
    proposal.found = true;
    proposal.face = face;
    proposal.kinds = PlaceKinds(face, source.width, source.height, frames);
  }
  return proposals;
}

std::vector<std::string> ProposalNotes(const Proposal& proposal) {
  if (!proposal.found) return {std::string(kNoFaceText)};
  std::vector<std::string> notes;
  if (proposal.face.rough) notes.emplace_back(kRoughText);
  for (int i = 0; i < kPlacedKinds; ++i) {
    const CoveredPlacement& kind = proposal.kinds[i];
    if (kind.enlarged) notes.push_back(TooSmallText(kFramingRules[i].kindNumber));
    if (kind.soft) notes.push_back(SoftText(kFramingRules[i].kindNumber, kind.placement.scale));
  }
  return notes;
}

}  // namespace visage::placing
