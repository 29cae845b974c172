#include "placing/face_detector_cache.h"

#include <dlib/revision.h>
#include <dlib/serialize.h>

#include <exception>
#include <fstream>
#include <string>
#include <system_error>

#include "imaging/file_writes.h"
#include "placing/landmark_cache.h"

namespace visage::placing {
namespace {

std::filesystem::path CacheFileIn(const std::filesystem::path& folder) {
  return folder /
         ("frontal_face_detector-dlib-" + std::to_string(DLIB_MAJOR_VERSION) + "." +
          std::to_string(DLIB_MINOR_VERSION) + "." + std::to_string(DLIB_PATCH_VERSION) + ".dat");
}

bool ReadCached(const std::filesystem::path& file, dlib::frontal_face_detector& detector) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  try {
    dlib::deserialize(detector, in);
  } catch (const std::exception&) {  // dlib reports a bad file only by throwing
    return false;
  }
  return detector.num_detectors() > 0;
}

// Written under a temporary name and renamed, so a reader never sees half.
void WriteCached(const std::filesystem::path& file, const dlib::frontal_face_detector& detector) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const std::string temporary = file.string() + "." + std::to_string(CurrentProcessId()) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return;
    try {
      dlib::serialize(detector, out);
    } catch (const std::exception&) {
      out.setstate(std::ios::failbit);
    }
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return;
    }
  }
  std::filesystem::rename(temporary, file, error);
  if (error) std::filesystem::remove(temporary, error);
}

}  // namespace

dlib::frontal_face_detector LoadFrontalFaceDetector(const std::filesystem::path& cacheFolder) {
  dlib::frontal_face_detector detector;
  if (!cacheFolder.empty() && ReadCached(CacheFileIn(cacheFolder), detector)) return detector;
  detector = dlib::get_frontal_face_detector();
  if (!cacheFolder.empty()) WriteCached(CacheFileIn(cacheFolder), detector);
  return detector;
}

const dlib::frontal_face_detector& SharedFrontalFaceDetector() {
  static const dlib::frontal_face_detector detector =
      LoadFrontalFaceDetector(DefaultLandmarkCacheFolder());
  return detector;
}

}  // namespace visage::placing
