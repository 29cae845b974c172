#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "face_pictures.h"
#include "placing/landmark_model.h"
#include "placing/placing_messages.h"
#include "placing/proposal.h"

namespace visage::placing {
namespace {

using testing::Picture;

const std::array<FrameSize, kPlacedKinds> kFrames = {
    {{480, 480}, {422, 600}, {408, 240}, {288, 246}, {288, 288}}};
// Output pixels are frame pixels divided by these.
constexpr int kDivisors[kPlacedKinds] = {2, 1, 2, 3, 6};

class FaceFinderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_finder = new FaceFinder(LandmarkModelPath());
    s_astronaut = new Picture(testing::LoadPicture(testing::FixturePath("astronaut_face.bmp")));
  }
  static void TearDownTestSuite() {
    delete s_finder;
    delete s_astronaut;
  }
  static FaceFinder* s_finder;
  static Picture* s_astronaut;
};
FaceFinder* FaceFinderTest::s_finder = nullptr;
Picture* FaceFinderTest::s_astronaut = nullptr;

TEST_F(FaceFinderTest, FindsTheAstronautsFace) {
  ASSERT_TRUE(s_finder->HasLandmarks()) << s_finder->LandmarkProblem();
  ASSERT_EQ(s_astronaut->width, 160);
  const std::optional<FaceLines> face = s_finder->Find(s_astronaut->View());
  ASSERT_TRUE(face);
  EXPECT_FALSE(face->rough);
  // Read off the fixture by eye: brows near row 64, chin near row 122, the
  // nose near column 83.
  EXPECT_NEAR(face->browY, 64, 6);
  EXPECT_NEAR(face->chinY, 122, 6);
  EXPECT_NEAR(face->centerX, 83, 5);
}

// Two people side by side: both faces are proposed, the first the one Find
// takes.
TEST_F(FaceFinderTest, EveryFaceOfAGroupIsProposed) {
  const Picture& face = *s_astronaut;
  Picture pair = testing::Padded(face, 2 * face.width + 40, face.height, 0, 0);
  const Picture mirrored = testing::Mirrored(face);
  for (int y = 0; y < face.height; ++y)
    std::copy_n(mirrored.At(0, y), 4 * face.width, pair.At(face.width + 40, y));
  const std::vector<Proposal> proposals = ProposeAll(*s_finder, pair.View(), kFrames);
  ASSERT_EQ(proposals.size(), 2u);
  const std::optional<FaceLines> first = s_finder->Find(pair.View());
  ASSERT_TRUE(first);
  EXPECT_EQ(proposals[0].face.centerX, first->centerX);
  const double left = 83, right = face.width + 40 + (face.width - 1 - 83);
  std::vector<double> centres = {proposals[0].face.centerX, proposals[1].face.centerX};
  std::sort(centres.begin(), centres.end());
  EXPECT_NEAR(centres[0], left, 5);
  EXPECT_NEAR(centres[1], right, 5);
  Picture wall{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 200)};
  EXPECT_TRUE(ProposeAll(*s_finder, wall.View(), kFrames).empty());
}

// `in` blurred by a box of (2 r + 1) pixels, twice (close to a Gaussian).
Picture Blurred(const Picture& in, int r) {
  Picture out = in;
  for (int pass = 0; pass < 4; ++pass) {
    const Picture from = out;
    const bool across = pass % 2 == 0;
    for (int y = 0; y < in.height; ++y)
      for (int x = 0; x < in.width; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0, n = 0;
          for (int d = -r; d <= r; ++d) {
            const int sx = across ? x + d : x, sy = across ? y : y + d;
            if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height) continue;
            sum += from.At(sx, sy)[c];
            ++n;
          }
          out.At(x, y)[c] = static_cast<std::uint8_t>(sum / n);
        }
  }
  return out;
}

// Beside a larger copy of itself that is out of focus, the sharp face is the
// one taken: the detector is surer of it, though it is smaller.
TEST_F(FaceFinderTest, TheSharpFaceIsTakenBeforeALargerBlurredOne) {
  const Picture large = Blurred(testing::Scaled(*s_astronaut, 1.6), 3);
  Picture both = testing::Padded(large, s_astronaut->width + large.width + 40, large.height,
                                 s_astronaut->width + 40, 0);
  for (int y = 0; y < s_astronaut->height; ++y)
    std::copy_n(s_astronaut->At(0, y), 4 * s_astronaut->width, both.At(0, y + 40));
  const std::optional<FaceLines> face = s_finder->Find(both.View());
  ASSERT_TRUE(face);
  EXPECT_NEAR(face->centerX, 83, 8) << "the larger, blurred face was taken";
  EXPECT_NEAR(face->browY, 64 + 40, 8);
  // Both are faces to the detector, so the choice is the confidence's.
  EXPECT_EQ(ProposeAll(*s_finder, both.View(), kFrames).size(), 2u);
}

TEST_F(FaceFinderTest, SmallFaceFoundOnTheEnlargedCopy) {
  // Half size: the face is below the detector's smallest window.
  const Picture half = testing::Scaled(*s_astronaut, 0.5);
  const std::optional<FaceLines> face = s_finder->Find(half.View());
  ASSERT_TRUE(face);
  EXPECT_NEAR(face->browY, 32, 4);
  EXPECT_NEAR(face->chinY, 61, 4);
  EXPECT_NEAR(face->centerX, 41.5, 3);
}

TEST_F(FaceFinderTest, WithoutTheModelTheFaceBoxGivesRougherLines) {
  const FaceFinder boxOnly(testing::FixturePath("no-such-model.dat"));
  EXPECT_FALSE(boxOnly.HasLandmarks());
  EXPECT_NE(boxOnly.LandmarkProblem().find("no-such-model.dat"), std::string::npos);
  const std::optional<FaceLines> rough = boxOnly.Find(s_astronaut->View());
  const std::optional<FaceLines> fine = s_finder->Find(s_astronaut->View());
  ASSERT_TRUE(rough && fine);
  EXPECT_TRUE(rough->rough);
  const double h = fine->Height();
  EXPECT_NEAR(rough->browY, fine->browY, 0.15 * h);
  EXPECT_NEAR(rough->chinY, fine->chinY, 0.15 * h);
  EXPECT_NEAR(rough->centerX, fine->centerX, 0.1 * h);
}

// Two faces: the sharp one first, a faded mirror image of it second, by the
// detector's confidence whatever their places; a third that is not there is
// refused with the count.
TEST_F(FaceFinderTest, EveryFaceMostConfidentFirst) {
  const Picture two = testing::TwoFaces(*s_astronaut);
  const std::vector<FaceLines> faces =
      s_finder->FindAllInCopy(MakeGrayCopy(two.View(), kDetectionLongSide));
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_NEAR(faces[0].centerX, 83, 5);
  EXPECT_NEAR(faces[1].centerX, 240 + 159 - 83, 6);

  const Proposal second = ProposePlacements(*s_finder, two.View(), kFrames, 2);
  ASSERT_TRUE(second.found);
  EXPECT_EQ(second.faceNumber, 2);
  EXPECT_EQ(second.faceCount, 2);
  EXPECT_NEAR(second.face.centerX, faces[1].centerX, 0.01);
  const Proposal third = ProposePlacements(*s_finder, two.View(), kFrames, 3);
  EXPECT_FALSE(third.found);
  EXPECT_EQ(third.faceCount, 2);
}

TEST_F(FaceFinderTest, NoFaceProposesNothing) {
  Picture wall{300, 200, std::vector<std::uint8_t>(300 * 200 * 4)};
  for (std::size_t i = 0; i < wall.bgra.size(); ++i)
    wall.bgra[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);  // noise
  const Proposal proposal = ProposePlacements(*s_finder, wall.View(), kFrames);
  EXPECT_FALSE(proposal.found);
  EXPECT_EQ(ProposalNotes(proposal), std::vector<std::string>{std::string(kNoFaceText)});
}

// The same photo scaled, moved inside a larger canvas or mirrored frames the
// face the same: each kind's brow, chin and centre lines land within a few
// output pixels of where they land for the original.
TEST_F(FaceFinderTest, SameFaceSameFraming) {
  const Picture& original = *s_astronaut;
  struct Variant {
    const char* name;
    Picture picture;
    // From the variant's source pixels back to the original's.
    double scale, dx, dy;
    bool mirrored;
  };
  const Variant variants[] = {
      {"scaled 1.5x", testing::Scaled(original, 1.5), 1.5, 0, 0, false},
      {"scaled 6x, detected on a reduced copy", testing::Scaled(original, 6), 6, 0, 0, false},
      {"scaled 0.8x", testing::Scaled(original, 0.8), 0.8, 0, 0, false},
      {"moved into a larger canvas", testing::Padded(original, 420, 380, 190, 130), 1, 190, 130,
       false},
      {"mirrored", testing::Mirrored(original), 1, 0, 0, true},
  };
  const std::optional<FaceLines> base = s_finder->Find(original.View());
  ASSERT_TRUE(base);
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.name);
    const std::optional<FaceLines> found = s_finder->Find(variant.picture.View());
    ASSERT_TRUE(found);
    // The variant's lines in the original's pixels.
    FaceLines back{(found->browY - variant.dy) / variant.scale,
                   (found->chinY - variant.dy) / variant.scale,
                   (found->centerX - variant.dx) / variant.scale};
    if (variant.mirrored) back.centerX = original.width - 1 - back.centerX;
    for (int i = 0; i < kPlacedKinds; ++i) {
      const KindPlacement a = RulePlacement(*base, kFramingRules[i], kFrames[i]);
      const KindPlacement b = RulePlacement(back, kFramingRules[i], kFrames[i]);
      const double tolerance = 3.0 * kDivisors[i];  // three output pixels
      EXPECT_NEAR(a.y + base->browY * a.scale, b.y + back.browY * b.scale, tolerance) << i;
      EXPECT_NEAR(a.y + base->chinY * a.scale, b.y + back.chinY * b.scale, tolerance) << i;
      EXPECT_NEAR(a.x + base->centerX * a.scale, b.x + back.centerX * b.scale, tolerance) << i;
      EXPECT_NEAR(a.scale, b.scale, a.scale * 0.05) << i;
    }
  }
}

}  // namespace
}  // namespace visage::placing
