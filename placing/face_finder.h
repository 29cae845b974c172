#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "placing/face_lines.h"
#include "placing/gray_copy.h"

namespace visage::placing {

// Long side of the copy the detector looks at.
inline constexpr int kDetectionLongSide = 800;
// Long sides of the copies the two detectors look at when they search the
// picture turned: only faces of a fifth (HOG) or a quarter (CNN) of the
// picture or more, to keep the search of a picture without a face short.
inline constexpr int kTurnedQuickLongSide = 400;
inline constexpr int kTurnedCarefulLongSide = 160;

class CnnFaceDetector;

// Which detectors a finder uses: the HOG detector, then, for pictures it
// finds no upright face in, dlib's CNN detector.
enum class Detectors { kQuickOnly, kQuickThenCareful };

// What a search may be told and asked while it runs (from its own thread).
struct SearchHooks {
  std::function<void()> carefulStarts;  // the quick search found nothing: the CNN starts
  std::function<bool()> cancelled;      // true: stop, nothing found
};

// What a search found: the upright faces, the most confident first; when
// there are none, whether a face was found turned, and how.
struct FaceSearch {
  std::vector<FaceLines> faces;
  FaceTurn turned = FaceTurn::kUpright;  // kUpright: no face at all
  bool careful = false;                  // the CNN searched
};

// Finds the most confident frontal face of a picture and its lines. Find is
// safe to call from several threads at once.
//
// The HOG detector looks first (on the copy, then on it enlarged twice);
// only where it finds no upright face does the CNN look (a few tenths of a
// second). Each face's landmarks must put the eyes above the nose and the
// nose above the mouth; a face that fails is taken as turned. Where neither
// finds an upright face, both look at the picture turned by 180, 90 and 270
// degrees, to say that its face is turned rather than missing.
class FaceFinder {
 public:
  // Loads the landmark model at `modelPath` (dlib's file, or its native
  // copy as the Windows programs ship it): mapped in a few milliseconds from
  // the native copy made at install time (by default only) or from
  // `cacheFolder` (by default the user's cache folder), which the first use
  // makes in about half a second; see landmark_cache.h. When the model is
  // missing or cannot be read, faces are measured from the detector's box
  // alone (rougher).
  explicit FaceFinder(const std::filesystem::path& modelPath);
  FaceFinder(const std::filesystem::path& modelPath, const std::filesystem::path& cacheFolder,
             Detectors detectors = Detectors::kQuickThenCareful);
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
  // The whole search on a gray copy, with what it tells and asks on the way.
  FaceSearch Search(const GrayCopy& copy, const SearchHooks& hooks = {},
                    std::size_t most = SIZE_MAX) const;

 private:
  struct Model;
  FaceFinder(const std::filesystem::path& modelPath, const std::filesystem::path& cacheFolder,
             Detectors detectors, const std::filesystem::path& preparedCopy);
  // The CNN detector, read on first use; null without one.
  const CnnFaceDetector* Careful() const;
  // How the face of a picture lies that has no upright face the HOG
  // detector finds: looked for by it, then by the CNN, on the picture turned
  // by 180, 90 and 270 degrees; kUpright when neither finds one.
  FaceTurn QuickTurnedFace(const GrayCopy& copy, const SearchHooks& hooks) const;
  FaceTurn CarefulTurnedFace(const GrayCopy& copy, const SearchHooks& hooks,
                             const CnnFaceDetector& careful) const;

  std::unique_ptr<Model> m_model;
  std::string m_problem;
  Detectors m_detectors;
};

}  // namespace visage::placing
