#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "placing/landmark_layout.h"

namespace visage::placing {

// dlib's shape predictor as its file holds it, read into plain arrays in the
// order of the native layout (landmark_layout.h).
struct ParsedLandmarks {
  LandmarkCounts counts;
  std::vector<float> initialShape;
  std::vector<LandmarkSplit> splits;
  std::vector<float> leaves;
  std::vector<std::uint32_t> anchors;
  std::vector<float> deltas;
};

// Reads a file written by dlib's serialize(shape_predictor): the same
// numbers dlib's own deserialize gives, decoded from its portable integer and
// floating-point formats without a stream per value. False, with `problem`
// set, for a file that is not one, is cut short, or whose trees are not all
// complete and of one depth (those are left to dlib's own reader).
bool ReadDlibShapePredictor(std::span<const std::uint8_t> file, ParsedLandmarks& model,
                            std::string& problem);

}  // namespace visage::placing
