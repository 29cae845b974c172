#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "placing/gray_copy.h"

namespace visage::placing {

// Long side of the copy the CNN looks at: faces from about a tenth of the
// picture's long side up are found, in about half a second on two cores.
inline constexpr int kCarefulLongSide = 400;

// A face box the CNN found, in pixels of the gray copy it was given.
struct CarefulBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  double confidence = 0;
};

// dlib's CNN face detector (mmod_human_face_detector.dat): slower than the
// HOG detector by two orders, but it finds painted, drawn, covered and
// turned-away faces that one misses. Safe to call from several threads at
// once (each has its own copy of the network, whose layers keep scratch).
class CnnFaceDetector {
 public:
  // Reads the model at `modelPath`; Usable() is false, and Problem() says
  // why, when it is missing or is no such model.
  explicit CnnFaceDetector(const std::filesystem::path& modelPath);
  ~CnnFaceDetector();
  CnnFaceDetector(const CnnFaceDetector&) = delete;
  CnnFaceDetector& operator=(const CnnFaceDetector&) = delete;

  bool Usable() const { return m_net != nullptr; }
  const std::string& Problem() const { return m_problem; }

  // Every face in `copy` looked for on a copy of it scaled to `longSide`
  // (up or down), the most confident first; boxes in `copy`'s pixels.
  std::vector<CarefulBox> Detect(const GrayCopy& copy, int longSide = kCarefulLongSide) const;

 private:
  struct Net;
  const Net* m_net = nullptr;  // owned; the threads copy it
  std::uint64_t m_serial = 0;  // names this detector's copies in the threads
  std::string m_problem;
};

// The detector of the installed model (FaceDetectorModelPath()), read on the
// first call and shared by every later call, from any thread.
const CnnFaceDetector& SharedCnnFaceDetector();

}  // namespace visage::placing
