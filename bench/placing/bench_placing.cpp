// The whole proposal (reduce, detect, landmarks, five placements) for a
// phone-sized and a camera-sized source, the landmark model loaded before the
// timed runs; and the reduction alone, which is the part that grows with the
// source.
#include "placing/dlib_matrix_setup.h"

#include <benchmark/benchmark.h>
#include <dlib/image_processing.h>
#include <dlib/serialize.h>
#include <unistd.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "face_pictures.h"
#include "placing/cnn_face_detector.h"
#include "placing/landmark_cache.h"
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

// The landmark model's resident memory in KiB (pages of this process).
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The three ways to have the model: dlib's own reader; the native copy made
// from dlib's file (what the first use does, here without writing it); the
// native copy mapped from the cache. The last also reports the memory the
// model holds after a face was found with it (model_rss_KiB) next to the
// model file's size (file_KiB).
void BM_ModelLoadDlib(benchmark::State& state) {
  for (auto _ : state) {
    dlib::shape_predictor model;
    dlib::deserialize(placing::LandmarkModelPath().string()) >> model;
    benchmark::DoNotOptimize(&model);
  }
}

void BM_ModelMade(benchmark::State& state) {
  for (auto _ : state) {
    const placing::FaceFinder finder(placing::LandmarkModelPath(), std::filesystem::path());
    benchmark::DoNotOptimize(&finder);
  }
}

void BM_ModelMapped(benchmark::State& state) {
  { const placing::FaceFinder warm(placing::LandmarkModelPath()); }  // the cache exists
  const Picture& source = Source(600, 800);
  const long before = ResidentKiB();
  long held = 0;
  for (auto _ : state) {
    const placing::FaceFinder finder(placing::LandmarkModelPath());
    state.PauseTiming();
    benchmark::DoNotOptimize(finder.Find(source.View()));
    held = std::max(held, ResidentKiB() - before);
    state.ResumeTiming();
  }
  state.counters["model_rss_KiB"] = static_cast<double>(held);
  state.counters["file_KiB"] =
      static_cast<double>(std::filesystem::file_size(placing::LandmarkModelPath()) / 1024);
}

// The face fixture as a coloured pencil sketch (of the picture smoothed
// first), which the HOG detector misses and the CNN finds, enlarged and
// placed as in Source().
const Picture& SketchedSource(int width, int height) {
  static std::map<std::pair<int, int>, Picture> made;
  Picture& picture = made[{width, height}];
  if (picture.width == 0) {
    Picture face = visage::testing::LoadPicture(visage::testing::FixturePath("astronaut_face.bmp"));
    cv::Mat bgr(face.height, face.width, CV_8UC4, face.bgra.data()), color, smooth, gray, sketch;
    cv::cvtColor(bgr, color, cv::COLOR_BGRA2BGR);
    cv::edgePreservingFilter(color, smooth, 1, 200, 0.8f);
    cv::pencilSketch(smooth, gray, sketch, 60, 0.1f, 0.02f);
    cv::cvtColor(sketch, bgr, cv::COLOR_BGR2BGRA);
    const Picture scaled = visage::testing::Scaled(face, std::min(height / 200.0, width / 160.0));
    picture = visage::testing::Padded(scaled, width, height, (width - scaled.width) / 2, 0);
  }
  return picture;
}

// A picture with no face: noise.
const Picture& Faceless(int width, int height) {
  static std::map<std::pair<int, int>, Picture> made;
  Picture& picture = made[{width, height}];
  if (picture.width == 0) {
    picture = {width, height,
               std::vector<std::uint8_t>(4 * static_cast<std::size_t>(width) * height)};
    for (std::size_t i = 0; i < picture.bgra.size(); ++i)
      picture.bgra[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  }
  return picture;
}

// From the decoded picture to the proposal, for a picture only the CNN
// finds a face in (the quick search first, as always).
void BM_CarefulProposal(benchmark::State& state) {
  const Picture& source =
      SketchedSource(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const placing::FaceFinder& finder = Finder();
  placing::SharedCnnFaceDetector();  // the model read before the timed runs
  bool careful = true;
  for (auto _ : state) {
    const placing::Proposal proposal = placing::ProposePlacements(finder, source.View(), kFrames);
    careful = careful && proposal.found && proposal.face.careful;
    benchmark::DoNotOptimize(proposal);
  }
  if (!careful) state.SkipWithError("not a face for the CNN alone");
}

// The whole search of a picture with no face, and the parts it is made of:
// the quick search, the CNN on the picture upright, and (the rest) the search
// of the picture turned by 180, 90 and 270 degrees.
void BM_FacelessSearch(benchmark::State& state) {
  const Picture& source =
      Faceless(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const placing::FaceFinder& finder = Finder();
  const placing::FaceFinder quickOnly(placing::LandmarkModelPath(),
                                      placing::DefaultLandmarkCacheFolder(),
                                      placing::Detectors::kQuickOnly);
  const placing::CnnFaceDetector& careful = placing::SharedCnnFaceDetector();
  const placing::GrayCopy copy = placing::MakeGrayCopy(source.View(), placing::kDetectionLongSide);
  using Clock = std::chrono::steady_clock;
  double quick = 0, upright = 0, runs = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.Search(copy));
    state.PauseTiming();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(quickOnly.Search(copy));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(careful.Detect(copy));
    const auto end = Clock::now();
    quick += std::chrono::duration<double, std::milli>(middle - start).count();
    upright += std::chrono::duration<double, std::milli>(end - middle).count();
    ++runs;
    state.ResumeTiming();
  }
  state.counters["quick_ms"] = quick / runs;
  state.counters["cnn_upright_ms"] = upright / runs;
}

BENCHMARK(BM_CarefulProposal)
    ->Args({600, 800})
    ->Args({6000, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FacelessSearch)->Args({600, 800})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Proposal)->Args({600, 800})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayCopy)->Args({600, 800})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelLoadDlib)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelMade)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelMapped)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
