#include "placing/face_finder.h"

#include "placing/dlib_matrix_setup.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <exception>
#include <system_error>

#ifdef DLIB_USE_BLAS
#error "dlib's matrix code must not call BLAS here: see dlib_matrix_setup.h"
#endif

namespace visage::placing {
namespace {

// Point numbers of the 68-point model.
constexpr int kChin = 8;
constexpr int kFirstBrow = 17, kLastBrow = 26;
// The nose bridge, the nose tip, the lips' middles and the chin lie on the
// face's centre line.
constexpr int kCenterPoints[] = {27, 28, 29, 30, 33, 51, 57, 8};

// The detector's box against the landmark lines, measured on frontal faces:
// the brow line lies this far down the box, the chin this far (in box heights).
constexpr double kBoxBrowAt = 0.12;
constexpr double kBoxChinAt = 1.08;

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

// The most confident face, chosen by the detector's score rather than size.
std::optional<dlib::rectangle> MostConfident(const dlib::array2d<unsigned char>& image) {
  // The detector keeps scratch space between calls, so each thread has its own.
  thread_local dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  std::vector<dlib::rect_detection> found;
  detector(image, found);
  if (found.empty()) return std::nullopt;
  return std::max_element(found.begin(), found.end())->rect;
}

}  // namespace

struct FaceFinder::Model {
  dlib::shape_predictor landmarks;
};

FaceFinder::FaceFinder(const std::filesystem::path& modelPath) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(modelPath, error)) {
    m_problem = modelPath.string() + ": 文件不存在";
    return;
  }
  auto model = std::make_unique<Model>();
  try {
    dlib::deserialize(modelPath.string()) >> model->landmarks;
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
  if (copy.pixels.empty()) return std::nullopt;
  dlib::array2d<unsigned char> image = ToDlib(copy);
  double enlargement = 1.0;
  std::optional<dlib::rectangle> box = MostConfident(image);
  if (!box) {
    // Small faces: once more at twice the size.
    dlib::pyramid_up(image);
    enlargement = 2.0;
    box = MostConfident(image);
    if (!box) return std::nullopt;
  }
  // From the detection image to source pixels (centres of the copy's pixels).
  const auto toSource = [&](double c) { return (c / enlargement + 0.5) * copy.factor - 0.5; };

  FaceLines face;
  if (m_model) {
    const dlib::full_object_detection shape = m_model->landmarks(image, *box);
    double brow = 0;
    for (int i = kFirstBrow; i <= kLastBrow; ++i) brow += shape.part(i).y();
    double center = 0;
    for (const int i : kCenterPoints) center += shape.part(i).x();
    face.browY = toSource(brow / (kLastBrow - kFirstBrow + 1));
    face.chinY = toSource(shape.part(kChin).y());
    face.centerX = toSource(center / std::size(kCenterPoints));
  } else {
    const double height = box->height();
    face.browY = toSource(box->top() + kBoxBrowAt * height);
    face.chinY = toSource(box->top() + kBoxChinAt * height);
    face.centerX = toSource((box->left() + box->right()) / 2.0);
    face.rough = true;
  }
  if (!(face.Height() > 0)) return std::nullopt;
  return face;
}

}  // namespace visage::placing
