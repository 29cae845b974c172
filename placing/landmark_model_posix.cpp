#include <cstdlib>
#include <utility>

#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"

#ifndef VISAGE_LANDMARK_MODEL
#define VISAGE_LANDMARK_MODEL "/usr/share/dlib/shape_predictor_68_face_landmarks.dat"
#endif

namespace visage::placing {

std::filesystem::path LandmarkModelPath() { return VISAGE_LANDMARK_MODEL; }

std::filesystem::path DefaultLandmarkCacheFolder() {
  for (const auto& [variable, below] : {std::pair{"XDG_CACHE_HOME", ""}, {"HOME", ".cache"}}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') continue;
    return std::filesystem::path(value) / below / "visage";
  }
  return {};
}

}  // namespace visage::placing
