#include "placing/proposal.h"

#include "placing/placing_messages.h"

namespace visage::placing {
namespace {

Proposal ProposeFor(const FaceLines& face, int faceNumber, int faceCount, int sourceWidth,
                    int sourceHeight, const std::array<FrameSize, kPlacedKinds>& frames) {
  Proposal proposal;
  proposal.found = true;
  proposal.face = face;
  proposal.kinds = PlaceKinds(face, sourceWidth, sourceHeight, frames);
  proposal.faceNumber = faceNumber;
  proposal.faceCount = faceCount;
  return proposal;
}

}  // namespace

Proposal ProposePlacements(const FaceFinder& finder, const SourcePixels& source,
                           const std::array<FrameSize, kPlacedKinds>& frames, int faceNumber) {
  return ProposeFromCopy(finder, MakeGrayCopy(source, kDetectionLongSide), source.width,
                         source.height, frames, faceNumber);
}

Proposal ProposeFromCopy(const FaceFinder& finder, const GrayCopy& copy, int sourceWidth,
                         int sourceHeight, const std::array<FrameSize, kPlacedKinds>& frames,
                         int faceNumber) {
  const std::vector<FaceLines> faces = finder.FindAllInCopy(copy);
  const int count = static_cast<int>(faces.size());
  if (faceNumber < 1 || faceNumber > count) {
    Proposal none;
    none.faceNumber = faceNumber;
    none.faceCount = count;
    return none;
  }
  return ProposeFor(faces[faceNumber - 1], faceNumber, count, sourceWidth, sourceHeight, frames);
}

std::vector<Proposal> ProposeAll(const FaceFinder& finder, const SourcePixels& source,
                                 const std::array<FrameSize, kPlacedKinds>& frames) {
  return ProposeAllFromCopy(finder, MakeGrayCopy(source, kDetectionLongSide), source.width,
                            source.height, frames);
}

std::vector<Proposal> ProposeAllFromCopy(const FaceFinder& finder, const GrayCopy& copy,
                                         int sourceWidth, int sourceHeight,
                                         const std::array<FrameSize, kPlacedKinds>& frames) {
  const std::vector<FaceLines> faces = finder.FindAllInCopy(copy);
  std::vector<Proposal> proposals;
  const int count = static_cast<int>(faces.size());
  for (int i = 0; i < count; ++i)
    proposals.push_back(ProposeFor(faces[i], i + 1, count, sourceWidth, sourceHeight, frames));
  return proposals;
}

std::vector<std::string> ProposalNotes(const Proposal& proposal) {
  if (!proposal.found) return {FaceOutOfRangeText(proposal.faceNumber, proposal.faceCount)};
  std::vector<std::string> notes;
  if (proposal.face.rough) notes.emplace_back(kRoughText);
  for (int i = 0; i < kPlacedKinds; ++i) {
    const CoveredPlacement& kind = proposal.kinds[i];
    if (kind.enlarged) notes.push_back(EnlargedText(i, kind.shortEdges));
    if (kind.soft) notes.push_back(SoftText(kFramingRules[i].kindNumber, kind.placement.scale));
  }
  return notes;
}

}  // namespace visage::placing
