/*
 * Joins the face search to the placing of the kinds and words the outcome for the user. A source
 * picture is first reduced to a gray copy, which the finder searches; the faces found are then
 * placed using the size of the source, not of the copy. One path proposes for a single chosen
 * face, the other for every face in the finder's order, and both fill a Proposal through
 * ProposeFor. ProposalNotes afterwards reads only the finished Proposal.
 */
#include "placing/proposal.h"

#include "placing/placing_messages.h"

namespace visage::placing {
namespace {

// The caller has already checked that the face exists, so `found` is set without a test.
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
  const FaceSearch search = finder.Search(copy);
  const std::vector<FaceLines>& faces = search.faces;
  const int count = static_cast<int>(faces.size());
  // Face numbers start at 1, so 0 and negative numbers are refused too. Asking for face 3 of 2
  // returns faceNumber 3 and faceCount 2 with `found` false, from which ProposalNotes words its
  // answer.
  if (faceNumber < 1 || faceNumber > count) {
    Proposal none;
    none.faceNumber = faceNumber;
    none.faceCount = count;
    none.turned = search.turned;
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
  // Searches with the default hooks and keeps the faces alone; a caller that needs `turned` or
  // `careful` has to use ProposeFaces.
  return ProposeFaces(finder, copy, sourceWidth, sourceHeight, frames).faces;
}

FaceProposals ProposeFaces(const FaceFinder& finder, const GrayCopy& copy, int sourceWidth,
                           int sourceHeight, const std::array<FrameSize, kPlacedKinds>& frames,
                           const SearchHooks& hooks) {
  const FaceSearch search = finder.Search(copy, hooks);
  FaceProposals proposals;
  proposals.turned = search.turned;
  proposals.careful = search.careful;
  const int count = static_cast<int>(search.faces.size());
  // Index i becomes face number i + 1, the numbering ProposeFromCopy accepts.
  for (int i = 0; i < count; ++i)
    proposals.faces.push_back(
        ProposeFor(search.faces[i], i + 1, count, sourceWidth, sourceHeight, frames));
  return proposals;
}

std::vector<std::string> ProposalNotes(const Proposal& proposal) {
  if (!proposal.found) {
    // `turned` matters only when no face was counted; otherwise the number asked for was out of
    // range.
    if (proposal.faceCount == 0) return {std::string(NoFaceText(proposal.turned))};
    return {FaceOutOfRangeText(proposal.faceNumber, proposal.faceCount)};
  }
  std::vector<std::string> notes;
  if (proposal.face.careful) notes.emplace_back(kCarefulText);
  if (proposal.face.rough) notes.emplace_back(kRoughText);
  // The same index picks the placement and its rule, so `kinds` must stay in the order of
  // kFramingRules. One kind can add both notes.
  for (int i = 0; i < kPlacedKinds; ++i) {
    const CoveredPlacement& kind = proposal.kinds[i];
    if (kind.enlarged) notes.push_back(EnlargedText(i, kind.shortEdges));
    if (kind.soft) notes.push_back(SoftText(kFramingRules[i].kindNumber, kind.placement.scale));
  }
  return notes;
}

}  // namespace visage::placing
