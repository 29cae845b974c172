#pragma once

#include <filesystem>

namespace visage::placing {

// Where the 68-point face landmark model is installed: Debian's libdlib-data
// unless the build says otherwise; on Windows its native copy beside the
// program.
std::filesystem::path LandmarkModelPath();

// The folder of the models prepared ahead of use (read only to the
// programs): the landmark model's native copy and the frontal face detector,
// looked for there before the user's cache. On Linux the package fills it at
// installation; on Windows it is the program's own folder. Empty when none.
std::filesystem::path PreparedModelFolder();

// Where dlib's CNN face detector (mmod_human_face_detector.dat) is: installed
// with the program, else where the build found it.
std::filesystem::path FaceDetectorModelPath();

}  // namespace visage::placing
