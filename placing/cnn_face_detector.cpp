/*
 * Finds faces by running dlib's network on a resized copy of a gray picture. The constructor loads
 * one network, which then stays unchanged as the master; Detect gives each calling thread its own
 * clone, keyed by the detector's serial, and runs that. The boxes found are sorted by confidence
 * and scaled back to the gray copy's pixels. A failed load leaves m_net null, and Detect then
 * returns no boxes.
 */
#include "placing/cnn_face_detector.h"

#include "placing/dlib_matrix_setup.h"

#include <dlib/dnn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "imaging/thread_scratch.h"
#include "placing/landmark_model.h"

namespace visage::placing {
namespace {

// The network of mmod_human_face_detector.dat, as dlib's example that
// trained it declares it.
template <long filters, typename Subnet>
using con5d = dlib::con<filters, 5, 5, 2, 2, Subnet>;
template <long filters, typename Subnet>
using con5 = dlib::con<filters, 5, 5, 1, 1, Subnet>;
// The innermost layer comes first. Three convolutions of stride 2 shrink each side about eightfold
// before the rcon5 layers look at it.
template <typename Subnet>
using downsampler = dlib::relu<dlib::affine<
    con5d<32, dlib::relu<dlib::affine<con5d<32, dlib::relu<dlib::affine<con5d<16, Subnet>>>>>>>>>;
template <typename Subnet>
using rcon5 = dlib::relu<dlib::affine<con5<45, Subnet>>>;
using FaceNet = dlib::loss_mmod<dlib::con<
    1, 9, 9, 1, 1,
    rcon5<rcon5<rcon5<downsampler<dlib::input_rgb_image_pyramid<dlib::pyramid_down<6>>>>>>>>;

// `copy` scaled bilinearly to `width` x `height`, gray in all three channels.
dlib::matrix<dlib::rgb_pixel> ScaledRgb(const GrayCopy& copy, int width, int height) {
  dlib::matrix<dlib::rgb_pixel> out(height, width);
  const double fx = static_cast<double>(copy.width) / width;
  const double fy = static_cast<double>(copy.height) / height;
  for (int y = 0; y < height; ++y) {
    // Maps pixel centres, not corners: at half size fy is 2, so row 0 reads from 0.5, an equal mix
    // of rows 0 and 1. The clamp holds positions at the border inside the picture.
    const double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, copy.height - 1.0);
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, copy.height - 1);
    const std::uint8_t* row0 = copy.pixels.data() + static_cast<std::size_t>(y0) * copy.width;
    const std::uint8_t* row1 = copy.pixels.data() + static_cast<std::size_t>(y1) * copy.width;
    for (int x = 0; x < width; ++x) {
      const double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, copy.width - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, copy.width - 1);
      const double ax = sx - x0, ay = sy - y0;
      const double top = row0[x0] * (1 - ax) + row0[x1] * ax;
      const double bottom = row1[x0] * (1 - ax) + row1[x1] * ax;
      const auto gray = static_cast<unsigned char>(std::lround(top * (1 - ay) + bottom * ay));
      out(y, x) = dlib::rgb_pixel(gray, gray, gray);
    }
  }
  return out;
}

// Each thread's copy of each detector's network.
struct ThreadNets {
  // Keyed by serial instead of address, as a later detector could be given a destroyed one's
  // address and would then find the wrong network.
  std::map<std::uint64_t, std::unique_ptr<FaceNet>> nets;
};

}  // namespace

struct CnnFaceDetector::Net {
  FaceNet net;
};

CnnFaceDetector::CnnFaceDetector(const std::filesystem::path& modelPath) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(modelPath, error)) {
    m_problem = modelPath.string() + ": 文件不存在";
    return;
  }
  // Held by the unique_ptr until fully read, so a throw frees the half-read network and m_net
  // stays null.
  auto net = std::make_unique<Net>();
  try {
    dlib::deserialize(modelPath.string()) >> net->net;
  } catch (const std::exception& failure) {  // dlib reports a bad file only by throwing
    m_problem = modelPath.string() + ": " + failure.what();
    return;
  }
  m_net = net.release();
  static std::atomic<std::uint64_t> serials{0};
  // Serials start at 1 and are not shared between detectors in the process.
  m_serial = ++serials;
}

CnnFaceDetector::~CnnFaceDetector() { delete m_net; }

std::vector<CarefulBox> CnnFaceDetector::Detect(const GrayCopy& copy, int longSide) const {
  if (m_net == nullptr || copy.pixels.empty()) return {};
  const double factor = static_cast<double>(std::max(copy.width, copy.height)) / longSide;
  // A 1600 x 1200 copy with longSide 400 has factor 4 and becomes 400 x 300. The minimum of 1
  // keeps a very thin picture from rounding to an empty image.
  const int width = std::max(1, static_cast<int>(std::lround(copy.width / factor)));
  const int height = std::max(1, static_cast<int>(std::lround(copy.height / factor)));
  const dlib::matrix<dlib::rgb_pixel> image = ScaledRgb(copy, width, height);

  struct Site;
  std::unique_ptr<FaceNet>& net = ThreadScratch<ThreadNets, Site>().nets[m_serial];
  // Only a thread's first call for this detector pays for the copy; running the network changes
  // its layers, so m_net->net itself is only copied from.
  if (!net) net = std::make_unique<FaceNet>(m_net->net);
  std::vector<dlib::mmod_rect> found = (*net)(image);
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.detection_confidence > b.detection_confidence;
  });
  // From the scaled copy's pixel edges back to the gray copy's.
  const double fx = static_cast<double>(copy.width) / width;
  // Taken from the rounded size, not from `factor`: 1000 x 333 scaled to 400 gives height 133, so
  // fy is 333/133, not 2.5.
  const double fy = static_cast<double>(copy.height) / height;
  std::vector<CarefulBox> boxes;
  // dlib's right and bottom name the last pixel inside, hence the + 1: left 10 and right 19 at fx
  // 4 become 40 and 80. Boxes are not clipped to the copy.
  for (const dlib::mmod_rect& face : found)
    boxes.push_back({face.rect.left() * fx, face.rect.top() * fy, (face.rect.right() + 1) * fx,
                     (face.rect.bottom() + 1) * fy, face.detection_confidence});
  return boxes;
}

const CnnFaceDetector& SharedCnnFaceDetector() {
  static const CnnFaceDetector detector(FaceDetectorModelPath());
  return detector;
}

}  // namespace visage::placing
