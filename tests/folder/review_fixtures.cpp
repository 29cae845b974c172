#include "review_fixtures.h"

#include <algorithm>

#include "../placing/face_pictures.h"
#include "../portrait/test_bmp.h"
#include "folder/folder_review.h"
#include "imaging/utf8_path.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

// The face fixture enlarged this much is a photo whose kinds are all at
// most 1.1x: none is soft.
constexpr double kPhotoScale = 3.0;

// `in` with `top` rows above it and `side` columns either side, each
// repeating the picture's nearest edge, as a wider shot of the same wall.
Picture Extended(const Picture& in, int top, int side) {
  Picture out{in.width + 2 * side, in.height + top,
              std::vector<std::uint8_t>(4 * static_cast<std::size_t>(in.width + 2 * side) *
                                        (in.height + top))};
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      std::copy_n(in.At(std::clamp(x - side, 0, in.width - 1), std::max(y - top, 0)), 4,
                  out.At(x, y));
  return out;
}

// Rows `top` to the bottom of `in`.
Picture CutAbove(const Picture& in, int top) {
  Picture out{in.width, in.height - top, {}};
  out.bgra.assign(in.bgra.begin() + 4 * static_cast<std::ptrdiff_t>(top) * in.width, in.bgra.end());
  return out;
}

// `right` laid over `left` from column `at` on.
Picture SideBySide(const Picture& left, const Picture& right, int at) {
  Picture out{
      at + right.width, left.height,
      std::vector<std::uint8_t>(4 * static_cast<std::size_t>(at + right.width) * left.height)};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const bool fromRight = x >= at;
      const Picture& from = fromRight ? right : left;
      std::copy_n(from.At(std::min(fromRight ? x - at : x, from.width - 1), y), 4, out.At(x, y));
    }
  }
  return out;
}

Picture Brightened(Picture in, int by) {
  for (std::size_t i = 0; i < in.bgra.size(); ++i)
    if (i % 4 != 3) in.bgra[i] = static_cast<std::uint8_t>(std::clamp(in.bgra[i] + by, 0, 255));
  return in;
}

void Write(const Picture& picture, const fs::path& folder, const std::string& name) {
  WriteFile(folder / PathFromUtf8(name),
            MakeBmp(picture.width, picture.height, 24, [&](int x, int y) {
              const std::uint8_t* p = picture.At(x, y);
              return Bgra{p[0], p[1], p[2], 255};
            }));
}

// The face as an ordinary photo: enlarged, room above the head, wider.
Picture OrdinaryPhoto(const Picture& face, double scale, int top, int side) {
  return Extended(Scaled(face, scale), top, side);
}

}  // namespace

std::vector<FixtureRow> WriteReviewFixtures(const fs::path& face, const fs::path& folder) {
  fs::create_directories(folder);
  const Picture small = LoadPicture(face);
  const Picture photo = OrdinaryPhoto(small, kPhotoScale, 60, 120);
  constexpr unsigned kAny = ~0u;
  std::vector<FixtureRow> rows;
  // Ends at the chest, as most portrait photos do: kinds 32 and 33 are
  // enlarged to cover their frames, which is a note, not a mark.
  Write(photo, folder, "01_胸部裁切.bmp");
  rows.push_back({"01_胸部裁切.bmp", 0, kAny, ""});
  // Starts at the hair line: the whole-head kinds lose the top of the head.
  Write(CutAbove(photo, 150), folder, "02_头发处裁切.bmp");
  rows.push_back({"02_头发处裁切.bmp", kMarkHeadCut, kMarkSeveralFaces | kMarkSoft | kMarkNoFace,
                  "32 号：头顶被裁掉"});
  // Two faces of one size, their middles 330 px apart.
  const Picture face3 = Extended(Scaled(small, kPhotoScale), 60, 0);
  Write(SideBySide(face3, Mirrored(face3), 330), folder, "03_两张脸.bmp");
  rows.push_back(
      {"03_两张脸.bmp", kMarkSeveralFaces, kMarkHeadCut | kMarkSoft | kMarkNoFace, "另一张脸在"});
  // The small face itself: every kind enlarged about 3x.
  Write(Extended(small, 20, 40), folder, "04_小脸放大.bmp");
  rows.push_back({"04_小脸放大.bmp", kMarkSoft, kMarkSeveralFaces | kMarkNoFace, "发虚："});
  Write(Picture{200, 160, std::vector<std::uint8_t>(4 * 200 * 160, 170)}, folder, "05_无人脸.bmp");
  rows.push_back(
      {"05_无人脸.bmp", kMarkNoFace, kMarkSeveralFaces | kMarkSoft | kMarkHeadCut, "未找到人脸"});
  return rows;
}

std::vector<std::string> WriteOrdinaryFolder(const fs::path& face, const fs::path& folder) {
  fs::create_directories(folder);
  const Picture small = LoadPicture(face);
  struct Variant {
    double scale;
    int top, side;
    bool mirrored;
    int brighter;
  };
  const Variant variants[] = {
      {3.0, 60, 120, false, 0},   {3.0, 90, 160, true, 0},   {2.6, 40, 110, false, 15},
      {3.4, 80, 140, true, -15},  {2.8, 120, 200, false, 0}, {3.2, 50, 130, false, -25},
      {3.0, 70, 180, true, 25},   {2.7, 60, 100, true, 0},   {3.6, 100, 160, false, 10},
      {2.9, 45, 150, false, -10},
  };
  std::vector<std::string> names;
  for (const Variant& v : variants) {
    Picture photo = Brightened(OrdinaryPhoto(small, v.scale, v.top, v.side), v.brighter);
    if (v.mirrored) photo = Mirrored(photo);
    names.push_back("照片" + std::to_string(names.size() + 1) + ".bmp");
    Write(photo, folder, names.back());
  }
  return names;
}

}  // namespace visage::testing
