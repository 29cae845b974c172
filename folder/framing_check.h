#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "placing/face_lines.h"
#include "portrait/export_pipeline.h"

namespace visage {

// The five placements proposed for one face, and what became of each kind.
struct FaceChoice {
  Placements placements{};
  std::array<bool, kKindCount> enlarged{};  // zoomed in to cover its frame
  std::array<bool, kKindCount> soft{};      // enlarged so far it looks soft
  placing::FaceLines face;                  // where the face lies in the picture
  bool slowDetector = false;                // found only by the second, slower detector
  bool foundTurned = false;                 // found only in a turned copy of the picture
};

// Kinds whose frame shows the whole head, from above the crown down: 32 and 33.
inline constexpr std::array<bool, kKindCount> kWholeHeadKinds = {true, true, false, false, false};
// The top of the head, hair included, lies about this far above the brow
// line, in brow-to-chin heights (the hair's own top is at about 0.85).
inline constexpr double kHeadTopAboveBrow = 0.8;
// Another face counts when it is at least this share of the chosen face's height.
inline constexpr double kOtherFaceShare = 0.5;
// A head rolled by more than this many degrees looks tilted in the outputs.
inline constexpr double kTiltDegrees = 15.0;

// Edges of a whole-head kind's frame the head reaches past.
enum HeadEdge : unsigned {
  kCrownCut = 1,  // the top of the head lies above the frame
  kChinCut = 2,   // the chin lies below it
};

// What the placements of a face make of its head and of the other faces.
struct FramingCheck {
  std::array<unsigned, kKindCount> headCut{};  // HeadEdge bits, whole-head kinds only
  std::array<bool, kKindCount> otherFace{};    // another face's middle lies in the frame
};

// Measures `placements` of face `chosen` of `faces`, each kind in its own
// frame. A face without lines (zero height) measures nothing.
FramingCheck CheckFraming(const std::vector<FaceChoice>& faces, std::size_t chosen,
                          const Placements& placements);

}  // namespace visage
