#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "placing/head_geometry.h"

namespace visage::placing {
namespace {

// A drawn frontal face: brows on y 10, eyes on y 25, nose tip at (50, 50),
// mouth around y 75, chin at (50, 100), jaw from x 0 to 100.
FaceLandmarks FrontalFace() {
  FaceLandmarks p;
  for (int i = 0; i <= 16; ++i) {
    const double a = std::numbers::pi * i / 16;  // down the left side, round the chin, up
    p[i] = {50 - 50 * std::cos(a), 20 + 80 * std::sin(a)};
  }
  for (int i = 17; i <= 26; ++i) p[i] = {10.0 + (i - 17) * 80.0 / 9, 10};
  for (int i = 27; i <= 30; ++i) p[i] = {50, 20.0 + (i - 27) * 10};
  for (int i = 31; i <= 35; ++i) p[i] = {40.0 + (i - 31) * 5, 55};
  for (int i = 0; i < 6; ++i) {
    const double a = 2 * std::numbers::pi * i / 6;
    p[36 + i] = {30 + 8 * std::cos(a), 25 + 4 * std::sin(a)};
    p[42 + i] = {70 + 8 * std::cos(a), 25 + 4 * std::sin(a)};
  }
  for (int i = 48; i <= 67; ++i) {
    const double a = 2 * std::numbers::pi * (i - 48) / 20;
    p[i] = {50 + 15 * std::cos(a), 75 + 6 * std::sin(a)};
  }
  p[51] = {50, 69};  // the lips' middles
  p[57] = {50, 81};
  return p;
}

// `face` turned clockwise on screen by `degrees` about (50, 50).
FaceLandmarks Rolled(const FaceLandmarks& face, double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  FaceLandmarks out;
  for (std::size_t i = 0; i < face.size(); ++i) {
    const double dx = face[i].x - 50, dy = face[i].y - 50;
    out[i] = {50 + dx * std::cos(r) - dy * std::sin(r), 50 + dx * std::sin(r) + dy * std::cos(r)};
  }
  return out;
}

TEST(HeadGeometry, TurnByEyesNoseAndMouth) {
  const FaceLandmarks face = FrontalFace();
  EXPECT_EQ(TurnOf(face), FaceTurn::kUpright);
  EXPECT_EQ(TurnOf(Rolled(face, 30)), FaceTurn::kUpright);
  EXPECT_EQ(TurnOf(Rolled(face, 180)), FaceTurn::kUpsideDown);
  EXPECT_EQ(TurnOf(Rolled(face, 90)), FaceTurn::kSideways);
  EXPECT_EQ(TurnOf(Rolled(face, -90)), FaceTurn::kSideways);
  EXPECT_NEAR(RollDegrees(Rolled(face, 25)), 25, 1e-9);
}

// Upright: the brows' mean line, the chin's point, the centre line's mean,
// exactly as upright faces have always been measured.
TEST(HeadGeometry, UprightFaceKeepsItsLines) {
  const FaceLandmarks face = Rolled(FrontalFace(), 5);
  double brow = 0, center = 0;
  for (int i = 17; i <= 26; ++i) brow += face[i].y;
  for (const int i : {27, 28, 29, 30, 33, 51, 57, 8}) center += face[i].x;
  const FaceLines lines = HeadLines(face);
  EXPECT_EQ(lines.browY, brow / 10);
  EXPECT_EQ(lines.chinY, face[8].y);
  EXPECT_EQ(lines.centerX, center / 8);
}

// Turned towards a profile, looking left: the centre line moves right of
// the nose, behind it; a little turned, it stays on the nose.
TEST(HeadGeometry, NearProfileCentredBehindTheNose) {
  FaceLandmarks face = FrontalFace();
  const double frontal = HeadLines(face).centerX;
  for (const int i : {27, 28, 29, 30, 33, 51, 57})
    face[i].x -= 35;  // nose line near the jaw's left
  const FaceLines profile = HeadLines(face);
  double noseLine = 0;
  for (const int i : {27, 28, 29, 30, 33, 51, 57, 8}) noseLine += face[i].x;
  noseLine /= 8;
  EXPECT_GT(profile.centerX, noseLine + 0.2 * profile.Height());
  EXPECT_LT(profile.centerX, 100.0);

  FaceLandmarks slightly = FrontalFace();
  for (const int i : {27, 28, 29, 30, 33, 51, 57}) slightly[i].x -= 5;
  double slightLine = 0;
  for (const int i : {27, 28, 29, 30, 33, 51, 57, 8}) slightLine += slightly[i].x;
  EXPECT_EQ(HeadLines(slightly).centerX, slightLine / 8);
  EXPECT_NEAR(frontal, 50, 1e-9);
}

}  // namespace
}  // namespace visage::placing
