// The whole proposal (reduce, detect, landmarks, five placements) for a
// phone-sized and a camera-sized source, the landmark model loaded before the
// timed runs; and the reduction alone, which is the part that grows with the
// source.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

#include "face_pictures.h"
#include "placing/landmark_model.h"
#include "placing/proposal.h"

namespace {

using visage::testing::Picture;
namespace placing = visage::placing;

const std::array<placing::FrameSize, placing::kPlacedKinds> kFrames = {
    {{480, 480}, {422, 600}, {408, 240}, {288, 246}, {288, 288}}};

const placing::FaceFinder& Finder() {
  static const placing::FaceFinder finder(placing::LandmarkModelPath());
  return finder;
}

// The face fixture enlarged to `width` x `height`, the face about a third of
// the height as in a portrait photo.
const Picture& Source(int width, int height) {
  static std::map<std::pair<int, int>, Picture> made;
  Picture& picture = made[{width, height}];
  if (picture.width == 0) {
    const Picture face =
        visage::testing::LoadPicture(visage::testing::FixturePath("astronaut_face.bmp"));
    const Picture scaled = visage::testing::Scaled(face, std::min(height / 200.0, width / 160.0));
    picture = visage::testing::Padded(scaled, width, height, (width - scaled.width) / 2, 0);
  }
  return picture;
}

void BM_Proposal(benchmark::State& state) {
  const Picture& source =
      Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const placing::FaceFinder& finder = Finder();
  bool found = true;
  for (auto _ : state) {
    const placing::Proposal proposal = placing::ProposePlacements(finder, source.View(), kFrames);
    found = found && proposal.found;
    benchmark::DoNotOptimize(proposal);
  }
  if (!found) state.SkipWithError("no face found");
  state.counters["landmarks"] = finder.HasLandmarks();
}

void BM_GrayCopy(benchmark::State& state) {
  const Picture& source =
      Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    const placing::GrayCopy copy =
        placing::MakeGrayCopy(source.View(), placing::kDetectionLongSide);
    benchmark::DoNotOptimize(copy.pixels.data());
  }
}

void BM_ModelLoad(benchmark::State& state) {
  for (auto _ : state) {
    const placing::FaceFinder finder(placing::LandmarkModelPath());
    benchmark::DoNotOptimize(&finder);
  }
}

BENCHMARK(BM_Proposal)->Args({600, 800})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayCopy)->Args({600, 800})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
