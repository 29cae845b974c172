/*
 * Tells, on Linux, where the models and the cache lie. The landmark model and the prepared folder
 * are paths fixed at build time, which a build can replace by defining their macros. The face
 * detector is sought relative to the running program first, and the cache folder comes from the
 * environment.
 */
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
#define VISAGE_FACE_DETECTOR_INSTALLED "share/visage/mmod_human_face_detector.dat"
#endif

#ifndef VISAGE_PREPARED_MODEL_FOLDER
#define VISAGE_PREPARED_MODEL_FOLDER "/var/cache/visage"
#endif

namespace visage::placing {

std::filesystem::path LandmarkModelPath() { return VISAGE_LANDMARK_MODEL; }

std::filesystem::path PreparedModelFolder() { return VISAGE_PREPARED_MODEL_FOLDER; }

// Installed under the prefix the program runs from (/usr for the package,
// /usr/local for `cmake --install`): <prefix>/bin/visage-cli finds
// <prefix>/share/visage/…; else where the build found it.
std::filesystem::path FaceDetectorModelPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    // The first parent_path() drops the program's name, the second its folder, which leaves the
    // prefix.
    const std::filesystem::path installed =
        program.parent_path().parent_path() / VISAGE_FACE_DETECTOR_INSTALLED;
    // With `error` passed, a failed check gives false instead of throwing, and the built path is
    // used.
    if (std::filesystem::is_regular_file(installed, error)) return installed;
  }
  return VISAGE_FACE_DETECTOR_MODEL;
}

std::filesystem::path DefaultLandmarkCacheFolder() {
  for (const auto& [variable, below] : {std::pair{"XDG_CACHE_HOME", ""}, {"HOME", ".cache"}}) {
    const char* value = std::getenv(variable);
    // An unset, empty or relative value is passed over for the next variable; HOME=/home/u gives
    // /home/u/.cache/visage.
    if (value == nullptr || value[0] != '/') continue;
    return std::filesystem::path(value) / below / "visage";
  }
  return {};
}

}  // namespace visage::placing
