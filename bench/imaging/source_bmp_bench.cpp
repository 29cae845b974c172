// Decoding a 6000 x 4000 source, against the least any decoder must do: read
// the file and copy its pixels into two fresh blocks of the output size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/read_file.h"
#include "imaging/source_bmp.h"

namespace {

// Times the BMP loader and decoder on three synthetic sources and sets beside them the bare cost
// of reading and copying the same bytes. Each benchmark takes a source number as its argument and
// asks SourcePath for the file, which is written on the first request and reused afterwards. One
// benchmark loads from the path and another decodes bytes already in memory, so the gap between
// them points to the cost of reading.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The values serve as benchmark arguments, as part of the file names and as indexes into kNames,
// so their order has to match the labels there.
enum Source { k24Bit, k32Bit, k32BitNoAlpha };

// The three sources, written once to a folder removed at exit.
class SourceFiles {
 public:
  std::filesystem::path Get(int source) {
    const auto path = m_dir.path() / ("source" + std::to_string(source) + ".bmp");
    if (!std::filesystem::exists(path)) Write(source, path);
    return path;
  }

 private:
  static void Write(int source, const std::filesystem::path& path) {
    const std::size_t bytesPerPixel = source == k24Bit ? 3 : 4;
    // BMP rows are padded to a multiple of 4 bytes. At 3 bytes a pixel, (18000 + 3) / 4 * 4 is
    // 18000, so this width needs no padding and the 24-bit file takes 54 + 18000 * 4000 = 72000054
    // bytes.
    const std::size_t stride = (bytesPerPixel * kWidth + 3) / 4 * 4;
    std::vector<std::uint8_t> file(54 + stride * kHeight);
    for (std::size_t i = 54; i < file.size(); ++i) {
      file[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
      if (source == k32BitNoAlpha && i % 4 == 1) file[i] = 0;  // (i - 54) % 4 == 3
    }
    const auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()));
    put(10, 54);
    put(14, 40);
    put(18, kWidth);
    put(22, kHeight);  // bottom-up, as most files are
    // put stores four bytes, so this also clears offsets 28 and 29. The bit count must be written
    // afterwards, or it would be lost.
    put(26, 1);
    put(28, static_cast<std::uint32_t>(bytesPerPixel * 8));
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Get returns its path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }

  visage::bench::BenchFolder m_dir;
};

std::filesystem::path SourcePath(int source) {
  static SourceFiles files;
  return files.Get(source);
}

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void SetLabel(benchmark::State& state) {
  static const char* const kNames[] = {"24-bit", "32-bit", "32-bit, alpha all 0"};
  state.SetLabel(kNames[state.range(0)]);
}

void BM_LoadSourceBmp(benchmark::State& state) {
  const auto path = SourcePath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Declared inside the loop so that each iteration starts with empty buffers instead of reusing
    // the previous one's memory.
    visage::ByteBuffer color, alpha;
    std::int32_t colorSize = 0, alphaSize = 0;
    if (visage::LoadSourceBmp(path, color, colorSize, alpha, alphaSize) !=
        visage::BmpLoadResult::kLoaded) {
      state.SkipWithError("not loaded");
    }
    benchmark::DoNotOptimize(color.data());
  }
  SetLabel(state);
}

void BM_DecodeSourceBmpInMemory(benchmark::State& state) {
  // Read before the loop, which keeps file access out of the timing.
  const std::vector<std::uint8_t> file = ReadWhole(SourcePath(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    visage::ByteBuffer color, alpha;
    std::int32_t colorSize = 0, alphaSize = 0;
    visage::DecodeSourceBmp(file, color, colorSize, alpha, alphaSize);
    benchmark::DoNotOptimize(color.data());
  }
  SetLabel(state);
}

// The floor: read the whole file into a fresh block, then copy its pixel bytes
// into two fresh blocks of the decoder's output size. Blocks come from
// `Allocate`: ByteBuffer (huge pages) or plain malloc (4 KiB pages).
template <bool kHugePages>
void BM_ReadAndCopyFloor(benchmark::State& state) {
  const auto path = SourcePath(static_cast<int>(state.range(0)));
  const std::size_t fileSize = std::filesystem::file_size(path);
  const std::size_t outSize = 54 + std::size_t{4} * kWidth * kHeight;
  struct Block {
    visage::ByteBuffer buffer;
    std::unique_ptr<std::uint8_t, decltype(&std::free)> plain{nullptr, &std::free};
    std::uint8_t* data() { return kHugePages ? buffer.data() : plain.get(); }
  };
  const auto allocate = [](std::size_t size) {
    Block b;
    if (kHugePages)
      b.buffer = visage::ByteBuffer::Allocate(size);
    else
      b.plain.reset(static_cast<std::uint8_t*>(std::malloc(size)));
    return b;
  };
  for (auto _ : state) {
    Block file = allocate(fileSize);
    visage::bench::ReadFileInto(path, file.data(), fileSize);
    Block color = allocate(outSize);
    Block alpha = allocate(outSize);
    std::memcpy(color.data(), file.data(), 54);
    std::memcpy(alpha.data(), file.data(), 54);
    // Keeps both copies within source and destination. For the 24-bit source this is min(72000054,
    // 96000054) - 54 = 72000000 bytes; for the 32-bit ones both sizes are equal and 96000000 bytes
    // are copied.
    const std::size_t pixels = std::min(fileSize, outSize) - 54;
    std::memcpy(color.data() + 54, file.data() + 54, pixels);
    std::memcpy(alpha.data() + 54, file.data() + 54, pixels);
    benchmark::DoNotOptimize(color.data());
    benchmark::DoNotOptimize(alpha.data());
  }
  SetLabel(state);
}

void Sources(benchmark::internal::Benchmark* b) {
  b->Arg(k24Bit)->Arg(k32Bit)->Arg(k32BitNoAlpha);
  // Real time includes waiting for the disk and work done on other threads, which the main
  // thread's CPU time would miss.
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_LoadSourceBmp)->Apply(Sources);
BENCHMARK(BM_DecodeSourceBmpInMemory)->Apply(Sources);
BENCHMARK_TEMPLATE(BM_ReadAndCopyFloor, true)->Apply(Sources);
BENCHMARK_TEMPLATE(BM_ReadAndCopyFloor, false)
    ->Arg(k24Bit)
    ->Arg(k32Bit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->Iterations(2)
    ->ReportAggregatesOnly(true);

}  // namespace
