// visage-prepare-models LANDMARK_MODEL FOLDER: writes into FOLDER what the
// programs would otherwise make in the user's cache at their first face
// search: the native copy of dlib's landmark model LANDMARK_MODEL and the
// frontal face detector. The Windows build ships both beside the programs
// (the native copy in place of dlib's file); the Debian package runs this at
// installation, and again when libdlib-data changes the model.
#include <cstdio>
#include <filesystem>
#include <string>

#include "placing/face_detector_cache.h"
#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: visage-prepare-models LANDMARK_MODEL FOLDER\n");
    return 2;
  }
  namespace placing = visage::placing;
  const std::filesystem::path model = argv[1], folder = argv[2];
  std::string problem;
  if (!placing::WriteNativeLandmarks(model, folder / placing::NativeLandmarkName(model), problem) ||
      !placing::WriteFrontalFaceDetector(folder, problem)) {
    std::fprintf(stderr, "visage-prepare-models: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
