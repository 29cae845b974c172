#pragma once

namespace visage::placing {

// The lines of a face that the framing rules work from, in source pixels.
struct FaceLines {
  double browY = 0;      // the eyebrows' line
  double chinY = 0;      // the lowest point of the chin
  double centerX = 0;    // the face's vertical centre line
  bool rough = false;    // estimated from the face box alone, without landmarks
  double roll = 0;       // degrees the eyes' line turns clockwise from level
  bool unsure = false;   // the landmarks lie far from the detector's box
  bool careful = false;  // found by the careful (CNN) search, not the quick one

  // The unit every rule is measured in: brow to chin.
  double Height() const { return chinY - browY; }
};

// How a face lies in the picture.
enum class FaceTurn {
  kUpright,
  kSideways,    // turned by 90 or 270 degrees
  kUpsideDown,  // turned by 180 degrees
};

}  // namespace visage::placing
