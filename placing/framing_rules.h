#pragma once

#include <array>
#include <cstdint>

#include "placing/face_lines.h"

namespace visage::placing {

inline constexpr int kPlacedKinds = 5;  // kinds 32 to 36, by index

// Where a kind's frame puts the face, as fractions of the frame: the brow and
// chin lines down its height, the centre line across its width.
struct FramingRule {
  int kindNumber;
  double browAt;
  double chinAt;
  double centerAt;
  // What the frame's top and bottom edges show, as the caption says; notes
  // name them when the picture ends before them.
  const char* topLine;
  const char* bottomLine;
};

// The rules of kinds 32 to 36, by index.
extern const std::array<FramingRule, kPlacedKinds> kFramingRules;

struct FrameSize {
  int width = 0;
  int height = 0;
};

// Where the scaled source lies relative to the frame's top-left corner.
struct KindPlacement {
  int x = 0;
  int y = 0;
  float scale = 1.0f;
};

// The placement that puts the face where `rule` says, regardless of what the
// picture covers.
KindPlacement RulePlacement(const FaceLines& face, const FramingRule& rule, FrameSize frame);

}  // namespace visage::placing
