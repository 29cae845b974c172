#include "placing/head_geometry.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace visage::placing {
namespace {

// Point numbers of the 68-point model.
constexpr int kFirstJaw = 0, kLastJaw = 16;
constexpr int kChin = 8;
constexpr int kFirstBrow = 17, kLastBrow = 26;
constexpr int kNoseTip = 30;
constexpr int kFirstLeftEye = 36, kFirstRightEye = 42, kEyePoints = 6;
constexpr int kFirstMouth = 48, kLastMouth = 67;
// The nose bridge, the nose tip, the lips' middles and the chin lie on the
// face's centre line.
constexpr int kCenterPoints[] = {27, 28, 29, 30, 33, 51, 57, 8};

// Head proportions in brow-to-chin heights h, from the brow line: the top of
// the forehead, which kinds 34 and 36 keep, lies 0.45 h above it.
constexpr double kForeheadAbove = 0.45;
// A head turned past this share of the way to a profile (0 frontal, 1
// profile) is centred behind its nose: a profile's head reaches about
// kBackOfHead h behind the nose line's centre.
constexpr double kProfileFrom = 0.4;
constexpr double kBackOfHead = 0.7;

LandmarkPoint Mean(const FaceLandmarks& points, int first, int count) {
  LandmarkPoint mean;
  for (int i = first; i < first + count; ++i) {
    mean.x += points[i].x;
    mean.y += points[i].y;
  }
  return {mean.x / count, mean.y / count};
}

// `point` turned by `radians` about `about` (counter-clockwise on screen for
// a positive angle, with y pointing down).
LandmarkPoint TurnedPoint(LandmarkPoint point, double radians, LandmarkPoint about) {
  const double c = std::cos(radians), s = std::sin(radians);
  const double dx = point.x - about.x, dy = point.y - about.y;
  return {about.x + c * dx + s * dy, about.y - s * dx + c * dy};
}

FaceLandmarks Turned(const FaceLandmarks& points, double radians, LandmarkPoint about) {
  FaceLandmarks turned;
  for (std::size_t i = 0; i < points.size(); ++i)
    turned[i] = TurnedPoint(points[i], radians, about);
  return turned;
}

// Brow line, chin and centre line, in the order of operations the lines of
// upright faces have always been computed in.
FaceLines UprightLines(const FaceLandmarks& points) {
  double brow = 0;
  for (int i = kFirstBrow; i <= kLastBrow; ++i) brow += points[i].y;
  double center = 0;
  for (const int i : kCenterPoints) center += points[i].x;
  FaceLines face;
  face.browY = brow / (kLastBrow - kFirstBrow + 1);
  face.chinY = points[kChin].y;
  face.centerX = center / std::size(kCenterPoints);
  return face;
}

// How far the head is turned towards a profile, 0 to 1, and to which side
// the back of the head lies (+1 right, -1 left), on an upright head.
double ProfileShare(const FaceLandmarks& points, double& backSide) {
  const double left = points[kFirstJaw].x, right = points[kLastJaw].x;
  if (!(right > left)) return 0;
  const double at = (points[kNoseTip].x - left) / (right - left);
  backSide = at < 0.5 ? 1 : -1;
  return std::min(1.0, std::abs(2 * at - 1));
}

// The centre line moved behind the nose of a near-profile head.
double HeadCenter(const FaceLandmarks& upright, const FaceLines& lines) {
  double backSide = 0;
  const double share = ProfileShare(upright, backSide);
  if (share <= kProfileFrom) return lines.centerX;
  const double behind = kBackOfHead * (share - kProfileFrom) / (1 - kProfileFrom);
  return lines.centerX + backSide * behind * lines.Height();
}

}  // namespace

FaceTurn TurnOf(const FaceLandmarks& points) {
  const LandmarkPoint eyes = Mean(points, kFirstLeftEye, 2 * kEyePoints);
  const LandmarkPoint mouth = Mean(points, kFirstMouth, kLastMouth - kFirstMouth + 1);
  const double nose = points[kNoseTip].y;
  if (eyes.y < nose && nose < mouth.y) return FaceTurn::kUpright;
  const double dx = eyes.x - mouth.x, dy = eyes.y - mouth.y;
  if (dy > 0 && dy >= std::abs(dx)) return FaceTurn::kUpsideDown;
  return FaceTurn::kSideways;
}

double RollDegrees(const FaceLandmarks& points) {
  const LandmarkPoint left = Mean(points, kFirstLeftEye, kEyePoints);
  const LandmarkPoint right = Mean(points, kFirstRightEye, kEyePoints);
  return std::atan2(right.y - left.y, right.x - left.x) * 180 / std::numbers::pi;
}

FaceLines HeadLines(const FaceLandmarks& points) {
  const double roll = RollDegrees(points);
  if (std::abs(roll) < kTiltDegrees) {
    FaceLines face = UprightLines(points);
    face.centerX = HeadCenter(points, face);
    return face;
  }
  // The head turned back upright about the middle of its eyes.
  const double radians = roll * std::numbers::pi / 180;
  const LandmarkPoint eyes = Mean(points, kFirstLeftEye, 2 * kEyePoints);
  const FaceLandmarks upright = Turned(points, radians, eyes);
  FaceLines head = UprightLines(upright);
  head.centerX = HeadCenter(upright, head);
  // The head as an ellipse from the top of the forehead to the chin, as wide
  // as the jaw, turned back by the roll: its height on screen.
  const double top = head.browY - kForeheadAbove * head.Height();
  const double halfHeight = (head.chinY - top) / 2;
  const double halfWidth = (upright[kLastJaw].x - upright[kFirstJaw].x) / 2;
  const LandmarkPoint middle = TurnedPoint({head.centerX, top + halfHeight}, -radians, eyes);
  const double c = std::cos(radians), s = std::sin(radians);
  const double spanY = std::hypot(halfWidth * s, halfHeight * c);
  // The upright head of the same height on screen: forehead at its top, chin
  // at its bottom.
  const double height = 2 * spanY / (1 + kForeheadAbove);
  FaceLines face;
  face.chinY = middle.y + spanY;
  face.browY = face.chinY - height;
  face.centerX = middle.x;
  return face;
}

}  // namespace visage::placing
