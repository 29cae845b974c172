// The face fixture enlarged into a portrait-shaped source, as the proposal
// benchmark makes it, for the command-line timings:
//   bench_face_source WIDTH HEIGHT OUT.bmp          writes a 32-bit BMP
//   bench_face_source WIDTH HEIGHT - PROPOSALS      proposes PROPOSALS times
// The second form loads the landmark model first; run it under `perf stat`
// with 0 and with N proposals, and the difference is N proposals' task-clock.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "face_pictures.h"
#include "placing/proposal.h"
#include "placing/shared_face_finder.h"

namespace {

using visage::testing::Picture;
namespace placing = visage::placing;

Picture FaceSource(int width, int height) {
  const Picture face =
      visage::testing::LoadPicture(visage::testing::FixturePath("astronaut_face.bmp"));
  const Picture scaled = visage::testing::Scaled(face, std::min(height / 200.0, width / 160.0));
  return visage::testing::Padded(scaled, width, height, (width - scaled.width) / 2, 0);
}

bool WriteBmp(const Picture& picture, const char* path) {
  std::string header(54, '\0');
  const auto put = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(v >> (8 * i));
  };
  const std::uint32_t pixels = 4u * picture.width * picture.height;
  header[0] = 'B', header[1] = 'M';
  put(2, 54 + pixels);
  put(10, 54);
  put(14, 40);
  put(18, picture.width);
  put(22, static_cast<std::uint32_t>(-picture.height));
  header[26] = 1;
  header[28] = 32;
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), 54);
  out.write(reinterpret_cast<const char*>(picture.bgra.data()), pixels);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT OUT.bmp | WIDTH HEIGHT - PROPOSALS\n", argv[0]);
    return 2;
  }
  const Picture source = FaceSource(std::atoi(argv[1]), std::atoi(argv[2]));
  if (std::strcmp(argv[3], "-") != 0) return WriteBmp(source, argv[3]) ? 0 : 1;
  const std::array<placing::FrameSize, placing::kPlacedKinds> frames = {
      {{480, 480}, {422, 600}, {408, 240}, {288, 246}, {288, 288}}};
  const auto finder = placing::SharedFaceFinder();
  int found = 0;
  for (int i = 0, n = std::atoi(argv[4]); i < n; ++i)
    found += placing::ProposePlacements(*finder, source.View(), frames).found;
  return found == std::atoi(argv[4]) ? 0 : 1;
}
