/*
 * Tells how the placements of a chosen face frame its head, and whether other faces show beside
 * it. CheckFraming carries face lines from picture to frame coordinates (position times scale,
 * plus offset) and compares them with each kind's frame size.
 */
#include "folder/framing_check.h"

#include "portrait/proposed_placements.h"

namespace visage {
namespace {

// Where source row `y` lies down the frame of `placement`.
double FrameY(const Placement& placement, double y) { return placement.y + y * placement.scale; }
double FrameX(const Placement& placement, double x) { return placement.x + x * placement.scale; }

// With the brow at 100, a height of 100, a scale of 0.5 and y at -20, the crown is row 20 and
// lands at -10, so it is cut. A line exactly on an edge is not.
unsigned HeadCut(const placing::FaceLines& face, const Placement& placement,
                 placing::FrameSize frame) {
  unsigned cut = 0;
  if (FrameY(placement, face.browY - kHeadTopAboveBrow * face.Height()) < 0) cut |= kCrownCut;
  if (FrameY(placement, face.chinY) > frame.height) cut |= kChinCut;
  return cut;
}

bool MiddleInFrame(const placing::FaceLines& face, const Placement& placement,
                   placing::FrameSize frame) {
  const double x = FrameX(placement, face.centerX);
  const double y = FrameY(placement, (face.browY + face.chinY) / 2);
  return x >= 0 && x < frame.width && y >= 0 && y < frame.height;
}

}  // namespace

FramingCheck CheckFraming(const std::vector<FaceChoice>& faces, std::size_t chosen,
                          const Placements& placements) {
  FramingCheck check;
  if (chosen >= faces.size()) return check;
  const placing::FaceLines& face = faces[chosen].face;
  // A zero height would also bring the share test below down to zero and let in faces of any size.
  if (!(face.Height() > 0)) return check;
  const std::array<placing::FrameSize, kKindCount> frames = KindFrames();
  for (int i = 0; i < kKindCount; ++i) {
    if (kWholeHeadKinds[i]) check.headCut[i] = HeadCut(face, placements[i], frames[i]);
    for (std::size_t other = 0; other < faces.size(); ++other) {
      const placing::FaceLines& lines = faces[other].face;
      // For a chosen face 200 high, one of 99 is passed over and one of 100 counts.
      if (other == chosen || lines.Height() < kOtherFaceShare * face.Height()) continue;
      if (MiddleInFrame(lines, placements[i], frames[i])) check.otherFace[i] = true;
    }
  }
  return check;
}

}  // namespace visage
