// Decoding photo sources of each format against the least any decoder must
// do: read the file and fill a fresh block of the output size (the colour
// image the programs decode into). Each decode reports its ratio to that floor
// (x_floor), measured on the same file just before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/read_file.h"
#include "imaging/byte_buffer.h"
#include "photos/source_photo.h"
#include "tests/photos/modern_encoders.h"
#include "tests/photos/photo_encoders.h"

namespace {

using visage::testing::Bytes;

enum Source { kJpeg, kPng, kWebpLossy, kWebpLossless, kHeic, kAvif, kSourceCount };
struct SourceKind {
  const char* label;
  const char* file;
  int width;
  int height;
};
constexpr SourceKind kSources[kSourceCount] = {
    {"JPEG", "source.jpg", 4000, 3000},       {"PNG", "source.png", 2000, 3000},
    {"WebP lossy", "lossy.webp", 4000, 3000}, {"WebP lossless", "lossless.webp", 2000, 3000},
    {"HEIC", "source.heic", 4000, 3000},      {"AVIF", "source.avif", 4000, 3000},
};

// A photo-like picture: smooth shading with a little grain, as BGRA or RGBA
// (or RGB when `channels` is 3). With alpha it fades out towards the edges,
// like a cut-out portrait.
Bytes Samples(int width, int height, int channels, bool alpha, bool bgr = false) {
  Bytes samples(static_cast<std::size_t>(width) * height * channels);
  std::uint32_t grain = 12345;
  std::uint8_t* p = samples.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += channels) {
      grain = grain * 1664525u + 1013904223u;
      const int noise = static_cast<int>(grain >> 29) - 4;
      const double shade = 128 + 90 * std::sin(x / 173.0) * std::cos(y / 131.0);
      const auto r = static_cast<std::uint8_t>(std::clamp(static_cast<int>(shade) + noise, 0, 255));
      const auto g = static_cast<std::uint8_t>(std::clamp(255 * y / height + noise, 0, 255));
      const auto b = static_cast<std::uint8_t>(std::clamp(255 * x / width + noise, 0, 255));
      p[0] = bgr ? b : r;
      p[1] = g;
      p[2] = bgr ? r : b;
      if (channels == 4) {
        const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
        p[3] = alpha ? static_cast<std::uint8_t>(std::min(255, edge * 2)) : 255;
      }
    }
  }
  return samples;
}

Bytes Encode(int source) {
  namespace t = visage::testing;
  const int w = kSources[source].width, h = kSources[source].height;
  switch (source) {
    case kJpeg:
      return t::EncodeJpeg({.width = w, .height = h, .quality = 90}, Samples(w, h, 3, false));
    case kPng:
      return t::EncodePng({.width = w, .height = h}, Samples(w, h, 4, true));
    case kWebpLossy:
      return t::EncodeWebp({.width = w, .height = h, .lossless = false, .quality = 90},
                           Samples(w, h, 4, false, true));
    case kWebpLossless:
      return t::EncodeWebp({.width = w, .height = h}, Samples(w, h, 4, true, true));
    default:
      return t::EncodeHeif({.width = w, .height = h, .avif = source == kAvif, .fast = true},
                           Samples(w, h, 4, false));
  }
}

// The sources, written once to a folder removed at exit.
class SourceFiles {
 public:
  std::filesystem::path Get(int source) {
    const auto path = m_dir.path() / kSources[source].file;
    if (std::filesystem::exists(path)) return path;
    const Bytes file = Encode(source);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
  }

 private:
  visage::bench::BenchFolder m_dir;
};

std::filesystem::path SourcePath(int source) {
  static SourceFiles files;
  return files.Get(source);
}

void SetLabel(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0));
  state.SetLabel(std::string(kSources[source].label) + " " +
                 std::to_string(kSources[source].width) + "x" +
                 std::to_string(kSources[source].height) + ", " +
                 std::to_string(std::filesystem::file_size(SourcePath(source)) >> 10) + " KiB");
}

// The floor once: read the whole file into a fresh block, then fill a fresh
// block of the decoder's output size from it.
void ReadAndFill(int source) {
  const auto path = SourcePath(source);
  const std::size_t fileSize = std::filesystem::file_size(path);
  const std::size_t outSize =
      54 + std::size_t{4} * kSources[source].width * kSources[source].height;
  visage::ByteBuffer file = visage::ByteBuffer::Allocate(fileSize);
  visage::bench::ReadFileInto(path, file.data(), fileSize);
  visage::ByteBuffer color = visage::ByteBuffer::Allocate(outSize);
  for (std::size_t at = 0; at < outSize; at += fileSize)
    std::memcpy(color.data() + at, file.data(), std::min(fileSize, outSize - at));
  benchmark::DoNotOptimize(color.data());
}

double FloorSeconds(int source) {
  std::vector<double> times;
  for (int i = 0; i < 7; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ReadAndFill(source);
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + 3, times.end());
  return times[3];
}

void BM_LoadSourcePhoto(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0));
  const auto path = SourcePath(source);
  const double floor = FloorSeconds(source);
  double decoding = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    visage::ByteBuffer color, alpha;
    std::int32_t colorSize = 0, alphaSize = 0;
    // As the programs decode: the colour image alone, the alpha in its pixels.
    if (visage::LoadSourcePhoto(path, color, colorSize, alpha, alphaSize, false).result !=
        visage::PhotoLoadResult::kLoaded) {
      state.SkipWithError("not loaded");
    }
    benchmark::DoNotOptimize(color.data());
    decoding += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double each = decoding / static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor * 1e3;
  state.counters["x_floor"] = each / floor;
  SetLabel(state);
}

void BM_ReadAndFillFloor(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0));
  for (auto _ : state) ReadAndFill(source);
  SetLabel(state);
}

void Sources(benchmark::internal::Benchmark* b) {
  for (int source = 0; source < kSourceCount; ++source) b->Arg(source);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_LoadSourcePhoto)->Apply(Sources);
BENCHMARK(BM_ReadAndFillFloor)->Apply(Sources);

}  // namespace
