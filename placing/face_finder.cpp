#include "placing/face_finder.h"

#include "placing/dlib_matrix_setup.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <system_error>
#include <vector>

#include "imaging/thread_scratch.h"
#include "placing/face_detector_cache.h"
#include "placing/landmark_cache.h"
#include "placing/landmark_predictor.h"

#ifdef DLIB_USE_BLAS
#error "dlib's matrix code must not call BLAS here: see dlib_matrix_setup.h"
#endif

namespace visage::placing {
namespace {

// Point numbers of the 68-point model.
constexpr int kChin = 8;
constexpr int kFirstBrow = 17, kLastBrow = 26;
constexpr int kFirstEye = 36, kSecondEye = 42, kEyePoints = 6;
// The nose bridge, the nose tip, the lips' middles and the chin lie on the
// face's centre line.
constexpr int kCenterPoints[] = {27, 28, 29, 30, 33, 51, 57, 8};

// The detector's box against the landmark lines, measured on frontal faces:
// the brow line lies this far down the box, the chin this far (in box heights).
constexpr double kBoxBrowAt = 0.12;
constexpr double kBoxChinAt = 1.08;
// Landmark lines further than this (in box heights) from the box's estimate
// are not to be trusted.
constexpr double kUnsureShift = 0.25;

struct Detection {
  dlib::rectangle box;
  double enlargement = 1.0;  // of the detection image over the gray copy
};

dlib::array2d<unsigned char> ToDlib(const GrayCopy& copy) {
  dlib::array2d<unsigned char> image(copy.height, copy.width);
  for (int y = 0; y < copy.height; ++y)
    std::copy_n(copy.pixels.data() + static_cast<std::size_t>(y) * copy.width, copy.width,
                &image[y][0]);
  return image;
}

// The detector keeps scratch space between calls, so each thread has its own
// copy of the one the process read (see face_detector_cache.h).
struct ThreadDetector {
  dlib::frontal_face_detector detector = SharedFrontalFaceDetector();
};

// Every face the detector finds, the most confident first (by its score,
// not its size).
std::vector<dlib::rectangle> ByConfidence(const dlib::array2d<unsigned char>& image) {
  struct Site;
  std::vector<dlib::rect_detection> found;
  ThreadScratch<ThreadDetector, Site>().detector(image, found);
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.detection_confidence > b.detection_confidence;
  });
  std::vector<dlib::rectangle> boxes;
  for (const dlib::rect_detection& detection : found) boxes.push_back(detection.rect);
  return boxes;
}

}  // namespace

// The landmark model: in the native layout (mapped from the cache) when it
// holds the model, else as dlib's own reader makes it.
struct FaceFinder::Model {
  std::unique_ptr<LandmarkStore> store;
  std::optional<LandmarkPredictor> native;
  dlib::shape_predictor parsed;

  dlib::full_object_detection operator()(const dlib::array2d<unsigned char>& image,
                                         const dlib::rectangle& box) const {
    return native ? (*native)(image, box) : parsed(image, box);
  }
};

namespace {

// The mean of the six points of the eye whose points start at `first`.
dlib::dpoint EyeCentre(const dlib::full_object_detection& shape, int first) {
  dlib::dpoint sum(0, 0);
  for (int i = first; i < first + kEyePoints; ++i) sum += dlib::dpoint(shape.part(i));
  return sum / kEyePoints;
}

// The lines of the face in `box` of the detection image, in source pixels;
// from its landmarks when there is a model, else from the box.
template <typename Landmarks>
std::optional<FaceLines> LinesOf(const Landmarks* landmarks,
                                 const dlib::array2d<unsigned char>& image,
                                 const dlib::rectangle& box, double enlargement, double factor) {
  // From the detection image to source pixels (centres of the copy's pixels).
  const auto toSource = [&](double c) { return (c / enlargement + 0.5) * factor - 0.5; };
  FaceLines face;
  if (landmarks) {
    const dlib::full_object_detection shape = (*landmarks)(image, box);
    double brow = 0;
    for (int i = kFirstBrow; i <= kLastBrow; ++i) brow += shape.part(i).y();
    double center = 0;
    for (const int i : kCenterPoints) center += shape.part(i).x();
    face.browY = toSource(brow / (kLastBrow - kFirstBrow + 1));
    face.chinY = toSource(shape.part(kChin).y());
    face.centerX = toSource(center / std::size(kCenterPoints));
    const dlib::dpoint eyes = EyeCentre(shape, kSecondEye) - EyeCentre(shape, kFirstEye);
    face.roll = std::atan2(eyes.y(), eyes.x()) * 180 / 3.14159265358979323846;
    const double height = box.height(), reach = kUnsureShift * height / enlargement * factor;
    face.unsure = std::abs(face.browY - toSource(box.top() + kBoxBrowAt * height)) > reach ||
                  std::abs(face.chinY - toSource(box.top() + kBoxChinAt * height)) > reach ||
                  std::abs(face.centerX - toSource((box.left() + box.right()) / 2.0)) > reach;
  } else {
    const double height = box.height();
    face.browY = toSource(box.top() + kBoxBrowAt * height);
    face.chinY = toSource(box.top() + kBoxChinAt * height);
    face.centerX = toSource((box.left() + box.right()) / 2.0);
    face.rough = true;
  }
  if (!(face.Height() > 0)) return std::nullopt;
  return face;
}

}  // namespace

FaceFinder::FaceFinder(const std::filesystem::path& modelPath)
    : FaceFinder(modelPath, DefaultLandmarkCacheFolder()) {}

FaceFinder::FaceFinder(const std::filesystem::path& modelPath,
                       const std::filesystem::path& cacheFolder) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(modelPath, error)) {
    m_problem = modelPath.string() + ": 文件不存在";
    return;
  }
  auto model = std::make_unique<Model>();
  std::string problem;
  model->store = LandmarkStore::Open(modelPath, cacheFolder, problem);
  if (model->store) {
    model->native.emplace(model->store->trees());
    m_model = std::move(model);
    return;
  }
  try {
    dlib::deserialize(modelPath.string()) >> model->parsed;
  } catch (const std::exception& failure) {  // dlib reports a bad file only by throwing
    m_problem = modelPath.string() + ": " + failure.what();
    return;
  }
  m_model = std::move(model);
}

FaceFinder::~FaceFinder() = default;

bool FaceFinder::HasLandmarks() const { return m_model != nullptr; }

const std::string& FaceFinder::LandmarkProblem() const { return m_problem; }

std::optional<FaceLines> FaceFinder::Find(const SourcePixels& source) const {
  return FindInCopy(MakeGrayCopy(source, kDetectionLongSide));
}

std::optional<FaceLines> FaceFinder::FindInCopy(const GrayCopy& copy) const {
  std::vector<FaceLines> faces = FindAllInCopy(copy, 1);
  if (faces.empty()) return std::nullopt;
  return faces.front();
}

std::vector<FaceLines> FaceFinder::FindAll(const SourcePixels& source) const {
  return FindAllInCopy(MakeGrayCopy(source, kDetectionLongSide));
}

std::vector<FaceLines> FaceFinder::FindAllInCopy(const GrayCopy& copy, std::size_t most) const {
  if (copy.pixels.empty()) return {};
  dlib::array2d<unsigned char> image = ToDlib(copy);
  double enlargement = 1.0;
  std::vector<dlib::rectangle> boxes = ByConfidence(image);
  if (boxes.empty()) {
    // Small faces: once more at twice the size.
    dlib::pyramid_up(image);
    enlargement = 2.0;
    boxes = ByConfidence(image);
  }
  std::vector<FaceLines> faces;
  for (const dlib::rectangle& box : boxes) {
    if (faces.size() >= most) break;
    if (const auto face = LinesOf(m_model.get(), image, box, enlargement, copy.factor))
      faces.push_back(*face);
  }
  return faces;
}

}  // namespace visage::placing
