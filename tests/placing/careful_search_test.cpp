// Faces the HOG detector misses, made from the face fixture with OpenCV's own
// filters: painted-looking copies, a helmet's dark band, turned and tilted
// copies. Each is checked at its making to be missed by the quick search and
// found by the CNN; then the whole search must find it and frame it as the
// captions say, or refuse it by its cause.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "face_pictures.h"
#include "placing/cnn_face_detector.h"
#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"
#include "placing/placing_messages.h"
#include "placing/proposal.h"

namespace visage::placing {
namespace {

using testing::Picture;

const std::array<FrameSize, kPlacedKinds> kFrames = {
    {{480, 480}, {422, 600}, {408, 240}, {288, 246}, {288, 288}}};
constexpr int kKind34 = 2, kKind36 = 4;

// The fixture's face, read off by eye: brows near row 64, chin near row 122,
// the centre line near column 83; the top of the forehead 0.45 face heights
// above the brows.
constexpr double kBrowY = 64, kChinY = 122, kCenterX = 83;
constexpr double kForeheadY = kBrowY - 0.45 * (kChinY - kBrowY);

cv::Mat ToMat(const Picture& picture) {
  cv::Mat bgr(picture.height, picture.width, CV_8UC3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      std::copy_n(picture.At(x, y), 3, bgr.ptr<std::uint8_t>(y) + 3 * x);
  return bgr;
}

Picture ToPicture(const cv::Mat& bgr) {
  Picture picture{bgr.cols, bgr.rows,
                  std::vector<std::uint8_t>(4 * static_cast<std::size_t>(bgr.cols) * bgr.rows)};
  for (int y = 0; y < bgr.rows; ++y)
    for (int x = 0; x < bgr.cols; ++x) {
      std::copy_n(bgr.ptr<std::uint8_t>(y) + 3 * x, 3, picture.At(x, y));
      picture.At(x, y)[3] = 255;
    }
  return picture;
}

cv::Mat EdgePreserved(const cv::Mat& in, int flags, float sigmaS, float sigmaR) {
  cv::Mat out;
  cv::edgePreservingFilter(in, out, flags, sigmaS, sigmaR);
  return out;
}

// A coloured pencil sketch of the picture smoothed first.
cv::Mat Pencil(const cv::Mat& in) {
  cv::Mat gray, color;
  cv::pencilSketch(EdgePreserved(in, 1, 200, 0.8f), gray, color, 60, 0.1f, 0.02f);
  return color;
}

// A helmet's rim: a dark band across the brow.
cv::Mat Helmeted(const cv::Mat& in) {
  cv::Mat out = in.clone();
  cv::rectangle(out, cv::Rect(0, 60, in.cols, 14), cv::Scalar(30, 30, 30), cv::FILLED);
  return out;
}

// Turned by `degrees` counter-clockwise about the picture's centre, the
// corners filled from the edges.
cv::Mat Tilted(const cv::Mat& in, double degrees) {
  const cv::Point2f center(in.cols / 2.0f, in.rows / 2.0f);
  cv::Mat out;
  cv::warpAffine(in, out, cv::getRotationMatrix2D(center, degrees, 1.0), in.size(),
                 cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return out;
}

// Where a point of the fixture lies in its copy tilted by `degrees`.
cv::Point2d TiltedPoint(const cv::Mat& in, double degrees, cv::Point2d point) {
  const cv::Mat turn =
      cv::getRotationMatrix2D(cv::Point2f(in.cols / 2.0f, in.rows / 2.0f), degrees, 1.0);
  return {
      turn.at<double>(0, 0) * point.x + turn.at<double>(0, 1) * point.y + turn.at<double>(0, 2),
      turn.at<double>(1, 0) * point.x + turn.at<double>(1, 1) * point.y + turn.at<double>(1, 2)};
}

cv::Mat Quartered(const cv::Mat& in, int code) {
  cv::Mat out;
  cv::rotate(in, out, code);
  return out;
}

class CarefulSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_quick =
        new FaceFinder(LandmarkModelPath(), DefaultLandmarkCacheFolder(), Detectors::kQuickOnly);
    s_both = new FaceFinder(LandmarkModelPath());
    s_face = new cv::Mat(ToMat(testing::LoadPicture(testing::FixturePath("astronaut_face.bmp"))));
  }
  static void TearDownTestSuite() {
    delete s_quick;
    delete s_both;
    delete s_face;
  }
  void SetUp() override {
    ASSERT_TRUE(SharedCnnFaceDetector().Usable()) << SharedCnnFaceDetector().Problem();
    ASSERT_TRUE(s_both->HasLandmarks()) << s_both->LandmarkProblem();
  }

  // The fixture's making: the quick search must miss `picture`, and the
  // CNN must box a face in it (upright, or turned back by the cv::rotate
  // code `undo`).
  static void ExpectMissedThenBoxed(const Picture& picture, int undo = -1) {
    const GrayCopy copy = MakeGrayCopy(picture.View(), kDetectionLongSide);
    const FaceSearch quick = s_quick->Search(copy);
    EXPECT_TRUE(quick.faces.empty()) << "the HOG detector finds it: no fixture for the CNN";
    cv::Mat gray(copy.height, copy.width, CV_8UC1, const_cast<std::uint8_t*>(copy.pixels.data()));
    cv::Mat upright = gray.clone();
    if (undo >= 0) cv::rotate(gray, upright, undo);
    GrayCopy back{std::vector<std::uint8_t>(upright.datastart, upright.dataend), upright.cols,
                  upright.rows, copy.factor};
    EXPECT_FALSE(SharedCnnFaceDetector().Detect(back).empty()) << "the CNN finds no face";
  }

  static FaceFinder* s_quick;
  static FaceFinder* s_both;
  static cv::Mat* s_face;
};
FaceFinder* CarefulSearchTest::s_quick = nullptr;
FaceFinder* CarefulSearchTest::s_both = nullptr;
cv::Mat* CarefulSearchTest::s_face = nullptr;

// Where a point of the source lands in a kind's frame, as fractions of the
// frame's width and height, placed as the rule wants it.
cv::Point2d InFrame(const Proposal& proposal, int kind, cv::Point2d point) {
  const KindPlacement placed = RulePlacement(proposal.face, kFramingRules[kind], kFrames[kind]);
  return {(placed.x + point.x * placed.scale) / kFrames[kind].width,
          (placed.y + point.y * placed.scale) / kFrames[kind].height};
}

struct FoundCase {
  const char* name;
  cv::Mat (*make)(const cv::Mat&);
};

const FoundCase kFoundCases[] = {
    {"edge-preserving, recursive", [](const cv::Mat& m) { return EdgePreserved(m, 1, 200, 1.0f); }},
    {"edge-preserving, normalised", [](const cv::Mat& m) { return EdgePreserved(m, 2, 60, 1.0f); }},
    {"pencil sketch", [](const cv::Mat& m) { return Pencil(m); }},
    {"helmet band", [](const cv::Mat& m) { return Helmeted(m); }},
};

// Painted-looking and helmeted faces: found by the careful search alone,
// said so, and framed as the captions say: the true brow and chin of the
// fixture land where each kind's rule puts them, within 8% of the frame's
// height, and its centre line within a tenth of the width.
TEST_F(CarefulSearchTest, PaintedAndHelmetedFacesFoundAndFramed) {
  for (const FoundCase& fixture : kFoundCases) {
    SCOPED_TRACE(fixture.name);
    const Picture picture = ToPicture(fixture.make(*s_face));
    ExpectMissedThenBoxed(picture);
    const Proposal proposal = ProposePlacements(*s_both, picture.View(), kFrames);
    ASSERT_TRUE(proposal.found);
    EXPECT_TRUE(proposal.face.careful);
    EXPECT_FALSE(proposal.face.rough);
    EXPECT_EQ(ProposalNotes(proposal).front(), kCarefulText);
    for (int kind = 0; kind < kPlacedKinds; ++kind) {
      const FramingRule& rule = kFramingRules[kind];
      EXPECT_NEAR(InFrame(proposal, kind, {kCenterX, kBrowY}).y, rule.browAt, 0.08) << kind;
      EXPECT_NEAR(InFrame(proposal, kind, {kCenterX, kChinY}).y, rule.chinAt, 0.08) << kind;
      EXPECT_NEAR(InFrame(proposal, kind, {kCenterX, kBrowY}).x, rule.centerAt, 0.1) << kind;
    }
  }
}

// Tilted by 25 degrees either way: found, and the top of the forehead and the
// chin (where the fixture's lie once tilted) inside kinds 34 and 36.
TEST_F(CarefulSearchTest, TiltedHeadsKeepForeheadAndChinInside) {
  for (const double degrees : {25.0, -25.0}) {
    SCOPED_TRACE(degrees);
    const cv::Mat painted = EdgePreserved(*s_face, 1, 60, 0.8f);
    const Picture picture = ToPicture(Tilted(painted, degrees));
    ExpectMissedThenBoxed(picture);
    const Proposal proposal = ProposePlacements(*s_both, picture.View(), kFrames);
    ASSERT_TRUE(proposal.found);
    const cv::Point2d forehead = TiltedPoint(painted, degrees, {kCenterX, kForeheadY});
    const cv::Point2d chin = TiltedPoint(painted, degrees, {kCenterX, kChinY});
    for (const int kind : {kKind34, kKind36}) {
      for (const cv::Point2d& point : {forehead, chin}) {
        const cv::Point2d at = InFrame(proposal, kind, point);
        EXPECT_GE(at.y, -0.03) << kind << " cuts the forehead";
        EXPECT_LE(at.y, 1.0) << kind << " cuts the chin";
        EXPECT_GE(at.x, 0.0) << kind;
        EXPECT_LE(at.x, 1.0) << kind;
      }
    }
  }
}

// Turned by a quarter or a half: no portrait, and the cause said; never an
// upside-down or sideways placement.
TEST_F(CarefulSearchTest, TurnedFacesRefusedByTheirCause) {
  const struct {
    const char* name;
    int code;
    int undo;  // the turn that brings the face upright
    std::string_view cause;
  } cases[] = {
      {"turned 90", cv::ROTATE_90_CLOCKWISE, cv::ROTATE_90_COUNTERCLOCKWISE, kSidewaysText},
      {"turned 180", cv::ROTATE_180, cv::ROTATE_180, kUpsideDownText},
      {"turned 270", cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_90_CLOCKWISE, kSidewaysText},
  };
  for (const auto& turned : cases) {
    SCOPED_TRACE(turned.name);
    const Picture picture = ToPicture(Quartered(*s_face, turned.code));
    ExpectMissedThenBoxed(picture, turned.undo);
    const Proposal proposal = ProposePlacements(*s_both, picture.View(), kFrames);
    EXPECT_FALSE(proposal.found);
    EXPECT_EQ(proposal.turned,
              turned.code == cv::ROTATE_180 ? FaceTurn::kUpsideDown : FaceTurn::kSideways);
    EXPECT_EQ(ProposalNotes(proposal), std::vector<std::string>{std::string(turned.cause)});
    EXPECT_TRUE(ProposeAll(*s_both, picture.View(), kFrames).empty());
  }
}

// The careful search tells when it starts and stops when asked; a face the
// quick search finds never starts it.
TEST_F(CarefulSearchTest, CarefulSearchToldAndCancelled) {
  const Picture painted = ToPicture(EdgePreserved(*s_face, 1, 200, 1.0f));
  const GrayCopy copy = MakeGrayCopy(painted.View(), kDetectionLongSide);
  int starts = 0;
  const FaceSearch found = s_both->Search(copy, {[&] { ++starts; }, nullptr});
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(found.careful);
  EXPECT_EQ(found.faces.size(), 1u);

  const FaceSearch cancelled = s_both->Search(copy, {[&] { ++starts; }, [] { return true; }});
  EXPECT_TRUE(cancelled.faces.empty());
  EXPECT_EQ(starts, 1) << "cancelled before the CNN started";

  const Picture photo = ToPicture(*s_face);
  const FaceSearch quick =
      s_both->Search(MakeGrayCopy(photo.View(), kDetectionLongSide), {[&] { ++starts; }, nullptr});
  EXPECT_EQ(quick.faces.size(), 1u);
  EXPECT_FALSE(quick.careful);
  EXPECT_FALSE(quick.faces[0].careful);
  EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace visage::placing
