#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placing/face_lines.h"
#include "placing/gray_copy.h"

namespace visage::placing {

// Long side of the copy the detector looks at.
inline constexpr int kDetectionLongSide = 800;

// Finds the most confident frontal face of a picture and its lines. Find is
// safe to call from several threads at once.
class FaceFinder {
 public:
  // Loads the landmark model at `modelPath` (dlib's file): mapped in a few
  // milliseconds from its native copy in `cacheFolder` (by default the
  // user's cache folder), which the first use makes in about half a second;
  // see landmark_cache.h. When the model is missing or cannot be read, faces
  // are measured from the detector's box alone (rougher).
  explicit FaceFinder(const std::filesystem::path& modelPath);
  FaceFinder(const std::filesystem::path& modelPath, const std::filesystem::path& cacheFolder);
  ~FaceFinder();
  FaceFinder(const FaceFinder&) = delete;
  FaceFinder& operator=(const FaceFinder&) = delete;

  bool HasLandmarks() const;
  // Why the landmark model is not used: the file and the reason; empty when it is.
  const std::string& LandmarkProblem() const;

  // The face's lines in source pixels, or nothing when no face is found even
  // on a 2x enlargement of the detection copy.
  std::optional<FaceLines> Find(const SourcePixels& source) const;
  // The same on a gray copy made with MakeGrayCopy(source, kDetectionLongSide).
  std::optional<FaceLines> FindInCopy(const GrayCopy& copy) const;
  // Every face found (at most `most`), the most confident first; the first is
  // the one Find gives.
  std::vector<FaceLines> FindAll(const SourcePixels& source) const;
  std::vector<FaceLines> FindAllInCopy(const GrayCopy& copy, std::size_t most = SIZE_MAX) const;

 private:
  struct Model;
  std::unique_ptr<Model> m_model;
  std::string m_problem;
};

}  // namespace visage::placing
