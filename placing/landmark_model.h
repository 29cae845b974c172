#pragma once

#include <filesystem>

namespace visage::placing {

// Where the 68-point face landmark model is installed (Debian's libdlib-data
// unless the build says otherwise).
std::filesystem::path LandmarkModelPath();

// Where dlib's CNN face detector (mmod_human_face_detector.dat) is: installed
// with the program, else where the build found it.
std::filesystem::path FaceDetectorModelPath();

}  // namespace visage::placing
