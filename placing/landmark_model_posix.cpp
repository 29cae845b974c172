#include <cstdlib>
#include <system_error>
#include <utility>

#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"

#ifndef VISAGE_LANDMARK_MODEL
#define VISAGE_LANDMARK_MODEL "/usr/share/dlib/shape_predictor_68_face_landmarks.dat"
#endif

#ifndef VISAGE_FACE_DETECTOR_MODEL
#define VISAGE_FACE_DETECTOR_MODEL "/var/cache/visage-models/mmod_human_face_detector.dat"
#endif
#ifndef VISAGE_FACE_DETECTOR_INSTALLED
#define VISAGE_FACE_DETECTOR_INSTALLED "/usr/share/visage/mmod_human_face_detector.dat"
#endif

namespace visage::placing {

std::filesystem::path LandmarkModelPath() { return VISAGE_LANDMARK_MODEL; }

std::filesystem::path FaceDetectorModelPath() {
  std::error_code error;
  if (std::filesystem::is_regular_file(VISAGE_FACE_DETECTOR_INSTALLED, error))
    return VISAGE_FACE_DETECTOR_INSTALLED;
  return VISAGE_FACE_DETECTOR_MODEL;
}

std::filesystem::path DefaultLandmarkCacheFolder() {
  for (const auto& [variable, below] : {std::pair{"XDG_CACHE_HOME", ""}, {"HOME", ".cache"}}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') continue;
    return std::filesystem::path(value) / below / "visage";
  }
  return {};
}

}  // namespace visage::placing
