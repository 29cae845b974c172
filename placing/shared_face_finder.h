#pragma once

#include <memory>

#include "placing/face_finder.h"

namespace visage::placing {

// The face finder of the installed landmark model (LandmarkModelPath()),
// made on the first call, which maps the model (a few milliseconds once its
// native copy is cached), and shared by every later call, from any thread.
// Callers ask for it when a picture first needs faces, not at start-up.
std::shared_ptr<const FaceFinder> SharedFaceFinder();

// True once SharedFaceFinder() has made the finder: asking for it then costs
// nothing.
bool SharedFaceFinderReady();

}  // namespace visage::placing
