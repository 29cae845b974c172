// Decoding a 4000 x 3000 JPEG and a 2000 x 3000 PNG with transparency,
// against the least any decoder must do: read the file and fill two fresh
// blocks of the output size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/byte_buffer.h"
#include "photos/source_photo.h"
#include "tests/photos/photo_encoders.h"

namespace {

using visage::testing::Bytes;

enum Source { kJpeg, kPng };
constexpr int kWidth[] = {4000, 2000};
constexpr int kHeight[] = {3000, 3000};

// A photo-like picture: smooth shading with a little grain. The PNG's alpha
// fades out towards the edges, like a cut-out portrait.
Bytes Samples(int width, int height, int channels) {
  Bytes samples(static_cast<std::size_t>(width) * height * channels);
  std::uint32_t grain = 12345;
  std::uint8_t* p = samples.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += channels) {
      grain = grain * 1664525u + 1013904223u;
      const int noise = static_cast<int>(grain >> 29) - 4;
      const double shade = 128 + 90 * std::sin(x / 173.0) * std::cos(y / 131.0);
      p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(shade) + noise, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(255 * y / height + noise, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(255 * x / width + noise, 0, 255));
      if (channels == 4) {
        const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
        p[3] = static_cast<std::uint8_t>(std::min(255, edge * 2));
      }
    }
  }
  return samples;
}

// The two sources, written once to a folder removed at exit.
class SourceFiles {
 public:
  SourceFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "visage-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    m_dir = pattern;
  }
  ~SourceFiles() { std::filesystem::remove_all(m_dir); }

  std::filesystem::path Get(int source) {
    const auto path = m_dir / (source == kJpeg ? "source.jpg" : "source.png");
    if (std::filesystem::exists(path)) return path;
    const int w = kWidth[source], h = kHeight[source];
    const Bytes file =
        source == kJpeg ? visage::testing::EncodeJpeg({.width = w, .height = h, .quality = 90},
                                                      Samples(w, h, 3))
                        : visage::testing::EncodePng({.width = w, .height = h}, Samples(w, h, 4));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
  }

 private:
  std::filesystem::path m_dir;
};

std::filesystem::path SourcePath(int source) {
  static SourceFiles files;
  return files.Get(source);
}

void SetLabel(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0));
  state.SetLabel(std::string(source == kJpeg ? "JPEG " : "PNG ") + std::to_string(kWidth[source]) +
                 "x" + std::to_string(kHeight[source]) + ", " +
                 std::to_string(std::filesystem::file_size(SourcePath(source)) >> 10) + " KiB");
}

void BM_LoadSourcePhoto(benchmark::State& state) {
  const auto path = SourcePath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    visage::ByteBuffer color, alpha;
    std::int32_t colorSize = 0, alphaSize = 0;
    if (visage::LoadSourcePhoto(path, color, colorSize, alpha, alphaSize).result !=
        visage::PhotoLoadResult::kLoaded) {
      state.SkipWithError("not loaded");
    }
    benchmark::DoNotOptimize(color.data());
  }
  SetLabel(state);
}

// The floor: read the whole file into a fresh block, then fill two fresh
// blocks of the decoder's output size from it.
void BM_ReadAndFillFloor(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0));
  const auto path = SourcePath(source);
  const std::size_t fileSize = std::filesystem::file_size(path);
  const std::size_t outSize = 54 + std::size_t{4} * kWidth[source] * kHeight[source];
  for (auto _ : state) {
    visage::ByteBuffer file = visage::ByteBuffer::Allocate(fileSize);
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t done = 0;
    while (done < fileSize) {
      const ssize_t got = ::read(fd, file.data() + done, fileSize - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    visage::ByteBuffer color = visage::ByteBuffer::Allocate(outSize);
    visage::ByteBuffer alpha = visage::ByteBuffer::Allocate(outSize);
    for (visage::ByteBuffer* out : {&color, &alpha}) {
      for (std::size_t at = 0; at < outSize; at += fileSize)
        std::memcpy(out->data() + at, file.data(), std::min(fileSize, outSize - at));
    }
    benchmark::DoNotOptimize(color.data());
    benchmark::DoNotOptimize(alpha.data());
  }
  SetLabel(state);
}

void Sources(benchmark::internal::Benchmark* b) {
  b->Arg(kJpeg)->Arg(kPng);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_LoadSourcePhoto)->Apply(Sources);
BENCHMARK(BM_ReadAndFillFloor)->Apply(Sources);

}  // namespace
