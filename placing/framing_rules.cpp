#include "placing/framing_rules.h"

#include <cmath>

namespace visage::placing {

// Estimates in units of the brow-to-chin height h, measured from the brow
// line (negative is above it). Typical adult proportions:
//   top of the forehead (hairline)  -0.45 h
//   crown of the skull              -0.75 h
//   top of the hair                 -0.85 h
//   one head (crown to chin)         1.75 h
//   Adam's apple                    +1.45 h
//   middle of the chest             +2.5 h
//   waist                           +4.2 h
// Each row spreads its caption's span over the frame's height.
const std::array<FramingRule, kPlacedKinds> kFramingRules = {{
    // 32: hair on top of the head (a small margin above it) to the chest:
    // span 3.35 h over 0.96 of the frame, starting 0.04 down.
    {32, 0.283, 0.570, 0.50, "头顶发丝", "胸部"},
    // 33: half a head above the crown (-1.625 h) to the waist (+4.2 h).
    {33, 0.279, 0.451, 0.50, "头顶上方半头", "腰部"},
    // 34: the very top of the forehead at the top edge, the chin just above
    // the bottom edge: almost no crown, no neck.
    {34, 0.304, 0.980, 0.50, "额头最上方", "下巴"},
    // 35: a little above the forehead (-0.55 h) to the Adam's apple (+1.45 h),
    // the head a little left of the middle.
    {35, 0.275, 0.775, 0.45, "额头上面一点", "喉结"},
    // 36: the forehead just below the top edge to the chin, centred.
    {36, 0.330, 0.970, 0.50, "额头", "下巴"},
}};

KindPlacement RulePlacement(const FaceLines& face, const FramingRule& rule, FrameSize frame) {
  const double scale = (rule.chinAt - rule.browAt) * frame.height / face.Height();
  const double x = rule.centerAt * frame.width - face.centerX * scale;
  const double y = rule.browAt * frame.height - face.browY * scale;
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
          static_cast<float>(scale)};
}

}  // namespace visage::placing
