/*
 * Turns one face into a placement for each kind, by applying the kind's framing rule and then
 * fitting the result to its frame with CoverFrame.
 */
#include "placing/place_kinds.h"

namespace visage::placing {

std::array<CoveredPlacement, kPlacedKinds> PlaceKinds(
    const FaceLines& face, int sourceWidth, int sourceHeight,
    const std::array<FrameSize, kPlacedKinds>& frames) {
  std::array<CoveredPlacement, kPlacedKinds> placed;
  // Halfway from brow to chin: 100 and 300 give 200.
  const double middleY = (face.browY + face.chinY) / 2;
  for (int i = 0; i < kPlacedKinds; ++i) {
    const KindPlacement wanted = RulePlacement(face, kFramingRules[i], frames[i]);
    placed[i] = CoverFrame(wanted, sourceWidth, sourceHeight, frames[i], face.centerX, middleY);
  }
  return placed;
}

}  // namespace visage::placing
