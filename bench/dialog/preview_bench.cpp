// The preview of the kind being placed, for a 6000 x 4000 source with an
// alpha channel (the slower path: the alpha frames are resampled too): how
// long one kind takes from the mouse event's request until its pixels are
// delivered, while dragging (same zoom, new offsets) and while zooming (a
// new zoom each event). The budget is one frame, 16 ms. "CPU" is the whole
// process's (render thread and the alpha path's helper included), which a
// busy machine changes less than the wall time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "dialog/preview_renderer.h"
#include "imaging/masks.h"
#include "portrait/export_pipeline.h"
#include "portrait/loaded_source.h"
#include "portrait/portrait_kinds.h"
#include "raster/bitmap.h"
#include "raster/image.h"

namespace {

using namespace visage;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void PutInt32(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, 4); }

// A top-down 32-bit BMP in memory; `alphaAsGray` gives the alpha image.
std::vector<std::uint8_t> MakeBmp(bool alphaAsGray) {
  std::vector<std::uint8_t> bmp(54 + std::size_t{4} * kWidth * kHeight);
  std::uint8_t* p = bmp.data();
  p[0] = 'B';
  p[1] = 'M';
  PutInt32(p + 2, static_cast<std::int32_t>(bmp.size()));
  PutInt32(p + 10, 54);
  PutInt32(p + 14, 40);
  PutInt32(p + 18, kWidth);
  PutInt32(p + 22, -kHeight);
  p[26] = 1;
  p[28] = 32;
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = p + 54 + std::size_t{4} * kWidth * y;
    for (int x = 0; x < kWidth; ++x) {
      const auto alpha = static_cast<std::uint8_t>(x < kWidth / 4 ? 0 : 255 - (y * 90 / kHeight));
      std::uint8_t* px = row + 4 * x;
      if (alphaAsGray) {
        px[0] = px[1] = px[2] = px[3] = alpha;
      } else {
        px[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
        px[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
        px[2] = static_cast<std::uint8_t>(((x / 7) ^ (y / 5)) & 0xFF);
        px[3] = alpha;
      }
    }
  }
  return bmp;
}

// One renderer for the whole run, as the window keeps one per source: what
// the source images keep between draws (their halved copies) is made once,
// by the warm-up, not in the timed loops.
ByteBuffer ToBuffer(const std::vector<std::uint8_t>& bytes) {
  ByteBuffer buffer = ByteBuffer::Allocate(bytes.size());
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  return buffer;
}

SharedSource MakeSource() {
  const std::vector<std::uint8_t> color = MakeBmp(false);
  const std::vector<std::uint8_t> alpha = MakeBmp(true);
  SourcePicture picture;
  picture.colorBmp = ToBuffer(color);
  picture.colorBmpSize = static_cast<std::int32_t>(color.size());
  picture.alphaBmp = ToBuffer(alpha);
  picture.alphaBmpSize = static_cast<std::int32_t>(alpha.size());
  return std::make_shared<const LoadedSource>("bench.bmp", std::move(picture));
}

struct Fixture {
  std::atomic<int> delivered{0};
  PreviewRenderer renderer{
      [this](int, const raster::Bitmap&, std::uint64_t) { delivered.fetch_add(1); }};
  Fixture() {
    FillKindsTable();
    LoadMasks(BuiltInMaskResources());
    renderer.SetSource(MakeSource());
    Placements placements;
    for (float scale : {0.10f, 0.12f, 0.2f, 0.29f}) {
      placements.fill({-2600, -1700, scale});
      renderer.Request(g_kinds, g_masks, placements, 0x1F, 0);
      renderer.WaitIdle();
    }
  }
};

Fixture& Source() {
  static Fixture fixture;
  return fixture;
}

// One kind per mouse event through the renderer's thread: request, then wait
// for the delivery. range(0): kind index; range(1): 0 drag, 1 zoom.
void BM_PreviewKindPerMouseEvent(benchmark::State& state) {
  Fixture& f = Source();
  const int kind = static_cast<int>(state.range(0));
  const bool zooming = state.range(1) != 0;
  PreviewRenderer& renderer = f.renderer;
  const int deliveredBefore = f.delivered.load();
  Placements placements;
  placements.fill({-2600, -1700, 0.12f});
  int event = 0;
  for (auto _ : state) {
    ++event;
    Placement& p = placements[kind];
    if (zooming) {
      p.scale = 0.10f + 0.01f * static_cast<float>(event % 20);
    } else {
      p.x = -2600 + event % 50;
      p.y = -1700 + event % 30;
    }
    renderer.Request(g_kinds, g_masks, placements, 1u << kind, kind);
    renderer.WaitIdle();
  }
  state.counters["delivered"] = f.delivered.load() - deliveredBefore;
  state.SetLabel(std::to_string(kFirstKindNumber + kind) + (zooming ? " zoom" : " drag"));
}
BENCHMARK(BM_PreviewKindPerMouseEvent)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// All five after the button is released.
void BM_PreviewAllKindsOnRelease(benchmark::State& state) {
  PreviewRenderer& renderer = Source().renderer;
  Placements placements;
  placements.fill({-2600, -1700, 0.12f});
  int event = 0;
  for (auto _ : state) {
    placements[0].x = -2600 + ++event % 50;
    renderer.Request(g_kinds, g_masks, placements, 0x1F, 0);
    renderer.WaitIdle();
  }
}
BENCHMARK(BM_PreviewAllKindsOnRelease)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
