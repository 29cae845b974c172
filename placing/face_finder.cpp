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
#include "placing/cnn_face_detector.h"
#include "placing/face_detector_cache.h"
#include "placing/head_geometry.h"
#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"
#include "placing/landmark_predictor.h"

#ifdef DLIB_USE_BLAS
#error "dlib's matrix code must not call BLAS here: see dlib_matrix_setup.h"
#endif

namespace visage::placing {
namespace {

// The detector's box against the landmark lines, measured on frontal faces:
// the brow line lies this far down the box, the chin this far (in box heights).
constexpr double kBoxBrowAt = 0.12;
constexpr double kBoxChinAt = 1.08;
// Landmark lines further than this (in box heights) from the box's estimate
// are not to be trusted.
constexpr double kUnsureShift = 0.25;

// The CNN's box against the HOG detector's, which the landmark model was
// trained on, measured on frontal faces: as wide as this share of the
// CNN's, its centre this far lower (in the CNN box's heights).
constexpr double kCarefulBoxSize = 0.91;
constexpr double kCarefulBoxDown = 0.15;

// The HOG detector's least score for a face in the picture turned. Below it
// lie the faces it makes out in the turned strokes of a drawing whose face
// the CNN found upright (0.07 on the pencil sketch of the tests' face,
// whose photo turned scores 0.65).
constexpr double kTurnedQuickScore = 0.3;

dlib::array2d<unsigned char> ToDlib(const GrayCopy& copy) {
  dlib::array2d<unsigned char> image(copy.height, copy.width);
  for (int y = 0; y < copy.height; ++y)
    std::copy_n(copy.pixels.data() + static_cast<std::size_t>(y) * copy.width, copy.width,
                &image[y][0]);
  return image;
}

// `copy` turned clockwise by `quarters` quarter turns.
GrayCopy Turned(const GrayCopy& copy, int quarters) {
  GrayCopy turned;
  turned.factor = copy.factor;
  const bool across = quarters % 2 == 1;
  turned.width = across ? copy.height : copy.width;
  turned.height = across ? copy.width : copy.height;
  turned.pixels.resize(copy.pixels.size());
  const int w = copy.width, h = copy.height;
  for (int y = 0; y < turned.height; ++y)
    for (int x = 0; x < turned.width; ++x) {
      int sx = x, sy = y;
      if (quarters == 1) sx = y, sy = h - 1 - x;
      if (quarters == 2) sx = w - 1 - x, sy = h - 1 - y;
      if (quarters == 3) sx = w - 1 - y, sy = x;
      turned.pixels[static_cast<std::size_t>(y) * turned.width + x] =
          copy.pixels[static_cast<std::size_t>(sy) * w + sx];
    }
  return turned;
}

// `copy` at half its size (each pixel the mean of four) while its long side
// is over `longSide`.
GrayCopy Reduced(const GrayCopy& copy, int longSide) {
  if (std::max(copy.width, copy.height) <= longSide) return copy;
  GrayCopy half;
  half.width = copy.width / 2;
  half.height = copy.height / 2;
  half.factor = copy.factor * 2;
  half.pixels.resize(static_cast<std::size_t>(half.width) * half.height);
  for (int y = 0; y < half.height; ++y) {
    const std::uint8_t* top = copy.pixels.data() + static_cast<std::size_t>(2 * y) * copy.width;
    const std::uint8_t* bottom = top + copy.width;
    for (int x = 0; x < half.width; ++x)
      half.pixels[static_cast<std::size_t>(y) * half.width + x] = static_cast<std::uint8_t>(
          (top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) / 4);
  }
  return half;
}

// The detector keeps scratch space between calls, so each thread has its own
// copy of the one the process read (see face_detector_cache.h).
struct ThreadDetector {
  dlib::frontal_face_detector detector = SharedFrontalFaceDetector();
};

// Every face the detector finds with its score, the most confident first
// (by its score, not its size).
std::vector<dlib::rect_detection> Scored(const dlib::array2d<unsigned char>& image) {
  struct Site;
  std::vector<dlib::rect_detection> found;
  ThreadScratch<ThreadDetector, Site>().detector(image, found);
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.detection_confidence > b.detection_confidence;
  });
  return found;
}

std::vector<dlib::rectangle> ByConfidence(const dlib::array2d<unsigned char>& image) {
  std::vector<dlib::rectangle> boxes;
  for (const dlib::rect_detection& detection : Scored(image)) boxes.push_back(detection.rect);
  return boxes;
}

// The box the HOG detector would put on the face the CNN boxed.
dlib::rectangle QuickBoxOf(const CarefulBox& box) {
  const double height = box.bottom - box.top;
  const double side = kCarefulBoxSize * height;
  const double centerX = (box.left + box.right) / 2;
  const double centerY = (box.top + box.bottom) / 2 + kCarefulBoxDown * height;
  const long left = std::lround(centerX - side / 2), top = std::lround(centerY - side / 2);
  const long length = std::max(1L, std::lround(side));
  return dlib::rectangle(left, top, left + length - 1, top + length - 1);
}

bool Cancelled(const SearchHooks& hooks) { return hooks.cancelled && hooks.cancelled(); }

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

// A face the detectors boxed, measured: its lines in source pixels, or how
// it lies when its landmarks say it is not upright.
struct Measured {
  std::optional<FaceLines> lines;
  FaceTurn turn = FaceTurn::kUpright;
};

// The face in `box` of the detection image (the gray copy enlarged by
// `enlargement`); from its landmarks when there is a model, else from the box.
template <typename Landmarks>
Measured Measure(const Landmarks* landmarks, const dlib::array2d<unsigned char>& image,
                 const dlib::rectangle& box, double enlargement, double factor) {
  // From the detection image to source pixels (centres of the copy's pixels).
  const auto toSource = [&](double c) { return (c / enlargement + 0.5) * factor - 0.5; };
  Measured measured;
  FaceLines face;
  if (landmarks) {
    const dlib::full_object_detection shape = (*landmarks)(image, box);
    FaceLandmarks points;
    if (shape.num_parts() != points.size()) return measured;
    for (std::size_t i = 0; i < points.size(); ++i)
      points[i] = {static_cast<double>(shape.part(i).x()), static_cast<double>(shape.part(i).y())};
    measured.turn = TurnOf(points);
    if (measured.turn != FaceTurn::kUpright) return measured;
    const FaceLines head = HeadLines(points);
    face.browY = toSource(head.browY);
    face.chinY = toSource(head.chinY);
    face.centerX = toSource(head.centerX);
    face.roll = RollDegrees(points);
    // The landmarks' own brow, chin and centre against where the box puts
    // them: far off, the landmarks are not to be trusted.
    double brow = 0, center = 0;
    for (int i = 17; i <= 26; ++i) brow += points[i].y;
    for (const int i : {27, 28, 29, 30, 33, 51, 57, 8}) center += points[i].x;
    const double height = box.height();
    const double reach = kUnsureShift * height;
    face.unsure = std::abs(brow / 10 - (box.top() + kBoxBrowAt * height)) > reach ||
                  std::abs(points[8].y - (box.top() + kBoxChinAt * height)) > reach ||
                  std::abs(center / 8 - (box.left() + box.right()) / 2.0) > reach;
  } else {
    const double height = box.height();
    face.browY = toSource(box.top() + kBoxBrowAt * height);
    face.chinY = toSource(box.top() + kBoxChinAt * height);
    face.centerX = toSource((box.left() + box.right()) / 2.0);
    face.rough = true;
  }
  if (face.Height() > 0) measured.lines = face;
  return measured;
}

// What the stages of a search gather: upright faces, and how the first face
// refused for its landmarks lies.
struct Gathered {
  std::vector<FaceLines> faces;
  std::optional<FaceTurn> refused;

  void Add(const Measured& measured, bool careful) {
    if (measured.lines) {
      faces.push_back(*measured.lines);
      faces.back().careful = careful;
    } else if (measured.turn != FaceTurn::kUpright && !refused) {
      refused = measured.turn;
    }
  }
};

}  // namespace

FaceFinder::FaceFinder(const std::filesystem::path& modelPath)
    : FaceFinder(modelPath, DefaultLandmarkCacheFolder(), Detectors::kQuickThenCareful,
                 PreparedModelFolder() / NativeLandmarkName(modelPath)) {}

FaceFinder::FaceFinder(const std::filesystem::path& modelPath,
                       const std::filesystem::path& cacheFolder, Detectors detectors)
    : FaceFinder(modelPath, cacheFolder, detectors, {}) {}

FaceFinder::FaceFinder(const std::filesystem::path& modelPath,
                       const std::filesystem::path& cacheFolder, Detectors detectors,
                       const std::filesystem::path& preparedCopy)
    : m_detectors(detectors) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(modelPath, error)) {
    m_problem = modelPath.string() + ": 文件不存在";
    return;
  }
  auto model = std::make_unique<Model>();
  std::string problem;
  model->store = LandmarkStore::Open(modelPath, cacheFolder, problem, preparedCopy);
  if (model->store) {
    model->native.emplace(model->store->trees());
    m_model = std::move(model);
    return;
  }
  if (HoldsNativeLandmarks(modelPath)) {  // damaged: dlib's reader would not know it either
    m_problem = modelPath.string() + ": " + problem;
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

const CnnFaceDetector* FaceFinder::Careful() const {
  if (m_detectors != Detectors::kQuickThenCareful) return nullptr;
  const CnnFaceDetector& detector = SharedCnnFaceDetector();
  return detector.Usable() ? &detector : nullptr;
}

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
  return Search(copy, {}, most).faces;
}

FaceSearch FaceFinder::Search(const GrayCopy& copy, const SearchHooks& hooks,
                              std::size_t most) const {
  FaceSearch result;
  if (copy.pixels.empty()) return result;
  const Model* model = m_model.get();
  Gathered gathered;
  const dlib::array2d<unsigned char> image = ToDlib(copy);
  std::vector<dlib::rectangle> boxes = ByConfidence(image);
  if (boxes.empty()) {
    // Small faces: once more at twice the size.
    dlib::array2d<unsigned char> enlarged;
    dlib::pyramid_up(image, enlarged, dlib::pyramid_down<2>());
    for (const dlib::rectangle& box : ByConfidence(enlarged)) {
      if (gathered.faces.size() >= most) break;
      gathered.Add(Measure(model, enlarged, box, 2.0, copy.factor), false);
    }
  }
  for (const dlib::rectangle& box : boxes) {
    if (gathered.faces.size() >= most) break;
    gathered.Add(Measure(model, image, box, 1.0, copy.factor), false);
  }
  const CnnFaceDetector* careful = gathered.faces.empty() ? Careful() : nullptr;
  if (careful == nullptr) {
    result.faces = std::move(gathered.faces);
    if (result.faces.empty() && gathered.refused) result.turned = *gathered.refused;
    return result;
  }

  if (Cancelled(hooks)) return {};
  result.careful = true;
  if (hooks.carefulStarts) hooks.carefulStarts();
  for (const CarefulBox& box : careful->Detect(copy)) {
    if (gathered.faces.size() >= most) break;
    gathered.Add(Measure(model, image, QuickBoxOf(box), 1.0, copy.factor), true);
  }
  // The CNN also boxes faces lying on their side, and the landmarks put an
  // upright face into such a box: a face the HOG detector finds upright in
  // the picture turned is the picture's face.
  const FaceTurn quickTurn = QuickTurnedFace(copy, hooks);
  if (Cancelled(hooks)) return {};
  if (quickTurn != FaceTurn::kUpright) {
    result.turned = quickTurn;
    return result;
  }
  result.faces = std::move(gathered.faces);
  if (!result.faces.empty()) return result;
  result.turned = CarefulTurnedFace(copy, hooks, *careful);
  if (result.turned == FaceTurn::kUpright && gathered.refused) result.turned = *gathered.refused;
  if (Cancelled(hooks)) return {};
  return result;
}

namespace {

// Turned by 180 degrees first: the turn a detector is least likely to
// mistake for upright, and the one whose portrait would be upside down.
constexpr int kQuarters[] = {2, 1, 3};

FaceTurn TurnOfQuarters(int quarters) {
  return quarters == 2 ? FaceTurn::kUpsideDown : FaceTurn::kSideways;
}

}  // namespace

FaceTurn FaceFinder::QuickTurnedFace(const GrayCopy& copy, const SearchHooks& hooks) const {
  const GrayCopy reduced = Reduced(copy, kTurnedQuickLongSide);
  for (const int quarters : kQuarters) {
    if (Cancelled(hooks)) return FaceTurn::kUpright;
    const dlib::array2d<unsigned char> image = ToDlib(Turned(reduced, quarters));
    for (const dlib::rect_detection& found : Scored(image))
      if (found.detection_confidence >= kTurnedQuickScore &&
          Measure(m_model.get(), image, found.rect, 1.0, 1.0).lines)
        return TurnOfQuarters(quarters);
  }
  return FaceTurn::kUpright;
}

FaceTurn FaceFinder::CarefulTurnedFace(const GrayCopy& copy, const SearchHooks& hooks,
                                       const CnnFaceDetector& careful) const {
  for (const int quarters : kQuarters) {
    if (Cancelled(hooks)) return FaceTurn::kUpright;
    const GrayCopy turned = Turned(copy, quarters);
    const dlib::array2d<unsigned char> image = ToDlib(turned);
    for (const CarefulBox& box : careful.Detect(turned, kTurnedCarefulLongSide))
      if (Measure(m_model.get(), image, QuickBoxOf(box), 1.0, 1.0).lines)
        return TurnOfQuarters(quarters);
  }
  return FaceTurn::kUpright;
}

}  // namespace visage::placing
