#pragma once

#include <array>

#include "placing/face_lines.h"

namespace visage::placing {

// A point of the 68-point landmark model, in the pixels of the image it was
// found in; the lines below are in the same pixels.
struct LandmarkPoint {
  double x = 0;
  double y = 0;
};
using FaceLandmarks = std::array<LandmarkPoint, 68>;

// Heads rolled by less than this keep the lines of an upright face.
inline constexpr double kTiltDegrees = 8.0;

// How the face lies: upright when the eyes lie above the nose tip and the
// nose tip above the mouth; otherwise by the direction from the mouth to the
// eyes (downwards: upside down; else sideways).
FaceTurn TurnOf(const FaceLandmarks& points);

// The roll of the head in degrees, clockwise on screen: the angle of the line
// from the left eye's centre to the right eye's.
double RollDegrees(const FaceLandmarks& points);

// The lines of an upright face from its landmarks: the brows' mean line, the
// chin's point, the mean of the centre line's points. A head rolled by
// kTiltDegrees or more gets the lines of the upright head that spans the same
// height on screen, from the top of its forehead to its chin, measured on the
// head turned back by its roll; a near-profile head is centred on the head,
// behind the nose, not on the nose.
FaceLines HeadLines(const FaceLandmarks& points);

}  // namespace visage::placing
