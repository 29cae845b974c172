// Writing the five portrait files of one save.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/masks.h"
#include "imaging/portrait_writer.h"

namespace {

void BM_WriteFivePortraits(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "visage-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::filesystem::path dir = pattern;
  std::vector<std::vector<std::uint8_t>> color(visage::kKindCount);
  for (int kind = 0; kind < visage::kKindCount; ++kind) {
    const std::size_t bytes =
        std::size_t{4} * visage::kMaskGrids[kind].width * visage::kMaskGrids[kind].height;
    color[kind].assign(bytes, 0x80);
  }
  for (auto _ : state) {
    for (int kind = 0; kind < visage::kKindCount; ++kind) {
      const auto file = dir / ("000" + std::to_string(32 + kind) + "_00001.bmp");
      if (!visage::WritePortraitBmp(color[kind].data(), file, visage::kMaskGrids[kind].width,
                                    visage::kMaskGrids[kind].height)) {
        state.SkipWithError("write failed");
      }
    }
  }
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_WriteFivePortraits)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
