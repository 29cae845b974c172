#include "placing/landmark_model.h"

#ifndef VISAGE_LANDMARK_MODEL
#define VISAGE_LANDMARK_MODEL "/usr/share/dlib/shape_predictor_68_face_landmarks.dat"
#endif

namespace visage::placing {

std::filesystem::path LandmarkModelPath() { return VISAGE_LANDMARK_MODEL; }

}  // namespace visage::placing
