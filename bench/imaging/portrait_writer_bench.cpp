// Writing the five portrait files of one save.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "imaging/masks.h"
#include "imaging/portrait_writer.h"

namespace {

// Times one write per portrait kind in each iteration. The scratch folder and the pixel buffers
// are made before the timed loop, so their cost stays out of the result, and every iteration
// writes to the same file names.
void BM_WriteFivePortraits(benchmark::State& state) {
  const visage::bench::BenchFolder folder;
  const std::filesystem::path& dir = folder.path();
  std::vector<std::vector<std::uint8_t>> color(visage::kKindCount);
  for (int kind = 0; kind < visage::kKindCount; ++kind) {
    const std::size_t bytes =
        std::size_t{4} * visage::kMaskGrids[kind].width * visage::kMaskGrids[kind].height;
    color[kind].assign(bytes, 0x80);
  }
  for (auto _ : state) {
    for (int kind = 0; kind < visage::kKindCount; ++kind) {
      // Kind 0 gives "00032_00001.bmp".
      const auto file = dir / ("000" + std::to_string(32 + kind) + "_00001.bmp");
      if (!visage::WritePortraitBmp(color[kind].data(), file, visage::kMaskGrids[kind].width,
                                    visage::kMaskGrids[kind].height)) {
        state.SkipWithError("write failed");
      }
    }
  }
}

// Wall time counts waiting on the disk, which CPU time would miss; the seven repetitions are
// reported only as aggregates such as the median.
BENCHMARK(BM_WriteFivePortraits)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
