// The crop view's redraw (a 480 x 480 white frame, one picture drawn at a
// placement in high quality) and the export's frame-and-reduce steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/byte_buffer.h"
#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"

namespace {

using visage::ByteBuffer;
using visage::raster::Bitmap;
using visage::raster::Image;
using visage::raster::InterpolationMode;
using visage::raster::SmoothingMode;
using visage::raster::Surface;

struct Size {
  int width;
  int height;
};
constexpr Size kSizes[] = {{600, 800}, {2000, 3000}, {6000, 4000}};
constexpr float kZooms[] = {0.1f, 0.5f, 1.0f, 1.5f, 4.0f};
constexpr int kView = 480;

void PutInt32(std::uint8_t* p, std::int32_t v) { std::memcpy(p, &v, 4); }

// A photograph-like BMP as the decoder leaves it in memory: smooth shading
// with fine grain, in a huge-page block as the decoder's buffers are.
const ByteBuffer& SourceBmp(int index) {
  static ByteBuffer sources[3];
  ByteBuffer& bmp = sources[index];
  if (bmp.data() != nullptr) {
    return bmp;
  }
  const Size s = kSizes[index];
  const std::size_t bytes = 54 + std::size_t{4} * s.width * s.height;
  bmp.Reserve(bytes);
  std::uint8_t* p = bmp.data();
  std::memset(p, 0, 54);
  p[0] = 'B';
  p[1] = 'M';
  PutInt32(p + 2, static_cast<std::int32_t>(bytes));
  PutInt32(p + 10, 54);
  PutInt32(p + 14, 40);
  PutInt32(p + 18, s.width);
  PutInt32(p + 22, -s.height);
  p[26] = 1;
  p[28] = 32;
  std::uint32_t grain = 12345;
  for (int y = 0; y < s.height; ++y) {
    std::uint8_t* row = p + 54 + std::size_t{4} * s.width * y;
    for (int x = 0; x < s.width; ++x) {
      grain = grain * 1664525u + 1013904223u;
      const int g = static_cast<int>(grain >> 28);
      row[4 * x + 0] = static_cast<std::uint8_t>((x * 255 / s.width + g) & 0xFF);
      row[4 * x + 1] = static_cast<std::uint8_t>((y * 255 / s.height + g) & 0xFF);
      row[4 * x + 2] = static_cast<std::uint8_t>((((x / 7) ^ (y / 5)) & 0x7F) + g);
      row[4 * x + 3] = 255;
    }
  }
  return bmp;
}

std::size_t BmpSize(int index) {
  return 54 + std::size_t{4} * kSizes[index].width * kSizes[index].height;
}

Image MakeImage(int index) { return Image::FromBmp32(SourceBmp(index).data(), BmpSize(index)); }

// The picture's middle in the middle of the frame, as after a drag there.
void Redraw(Bitmap& view, const Image& image, float zoom) {
  Surface surface(view);
  surface.Clear(0xFFFFFFFF);
  surface.SetInterpolationMode(InterpolationMode::kHighQuality);
  const int w = static_cast<int>(static_cast<float>(image.width()) * zoom);
  const int h = static_cast<int>(static_cast<float>(image.height()) * zoom);
  surface.DrawImage(image, (kView - w) / 2, (kView - h) / 2, w, h);
}

void SetCounters(benchmark::State& state, const Image& image, int index) {
  state.counters["cache_MB"] = static_cast<double>(image.cacheBytes()) / (1 << 20);
  state.counters["image_MB"] = static_cast<double>(BmpSize(index) - 54) / (1 << 20);
}

// Redraws at an unchanged zoom and placement, as while the mouse rests.
void BM_CropViewRepeated(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const float zoom = kZooms[state.range(1)];
  const Image image = MakeImage(index);
  Bitmap view(kView, kView);
  Redraw(view, image, zoom);
  for (auto _ : state) {
    Redraw(view, image, zoom);
    benchmark::DoNotOptimize(view.pixels());
  }
  SetCounters(state, image, index);
}

// Every redraw at a new zoom, wheel steps of 0.01 up from the given one
// (sixteen, then again), the image's halvings already made by earlier steps.
void BM_CropViewZoomChange(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const float zoom = kZooms[state.range(1)];
  const Image image = MakeImage(index);
  Bitmap view(kView, kView);
  for (int step = 0; step < 16; ++step) {
    Redraw(view, image, zoom + 0.01f * static_cast<float>(step));
  }
  int step = 0;
  for (auto _ : state) {
    Redraw(view, image, zoom + 0.01f * static_cast<float>(step++ % 16));
    benchmark::DoNotOptimize(view.pixels());
  }
  SetCounters(state, image, index);
}

// The first redraw of a newly chosen picture: nothing kept yet.
void BM_CropViewFirstDraw(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const float zoom = kZooms[state.range(1)];
  Bitmap view(kView, kView);
  for (auto _ : state) {
    const Image image = MakeImage(index);
    Redraw(view, image, zoom);
    benchmark::DoNotOptimize(view.pixels());
  }
}

void CropViewArgs(benchmark::internal::Benchmark* b) {
  for (int size = 0; size < 3; ++size) {
    for (int zoom = 0; zoom < 5; ++zoom) {
      b->Args({size, zoom});
    }
  }
  b->ArgNames({"size", "zoom"})
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_CropViewRepeated)->Apply(CropViewArgs);
BENCHMARK(BM_CropViewZoomChange)->Apply(CropViewArgs);
BENCHMARK(BM_CropViewFirstDraw)->Apply(CropViewArgs);

struct Kind {
  int viewW, viewH, divisor, outW, outH;
  InterpolationMode colour;
};
constexpr Kind kKinds[] = {
    {480, 480, 2, 256, 256, InterpolationMode::kDefault},
    {422, 600, 1, 512, 1024, InterpolationMode::kDefault},
    {408, 240, 2, 256, 128, InterpolationMode::kDefault},
    {288, 246, 3, 128, 128, InterpolationMode::kHighQualityBilinear},
    {288, 288, 6, 64, 64, InterpolationMode::kHighQualityBilinear},
};

// Frame, reduction and canvas of one path of one kind, as the export makes them.
void FrameAndReduce(const Image& image, const Kind& kind, InterpolationMode mode, float zoom) {
  Bitmap frame(kind.viewW, kind.viewH);
  Surface frameSurface(frame);
  frameSurface.SetSmoothingMode(SmoothingMode::kAntiAlias);
  frameSurface.SetInterpolationMode(mode);
  frameSurface.DrawImage(image, 0, 0, static_cast<int>(static_cast<float>(image.width()) * zoom),
                         static_cast<int>(static_cast<float>(image.height()) * zoom));
  Bitmap reduced(kind.viewW / kind.divisor, kind.viewH / kind.divisor);
  Surface reducedSurface(reduced);
  reducedSurface.Clear(0xFF000000);
  reducedSurface.SetSmoothingMode(SmoothingMode::kAntiAlias);
  reducedSurface.SetInterpolationMode(mode);
  const Image frameImage = Image::FromBitmap(frame);
  reducedSurface.DrawImage(frameImage, 0, 0, reduced.width(), reduced.height());
  Bitmap canvas(kind.outW, kind.outH);
  Surface canvasSurface(canvas);
  canvasSurface.Clear(0xFF000000);
  canvasSurface.SetSmoothingMode(SmoothingMode::kAntiAlias);
  canvasSurface.SetInterpolationMode(mode);
  canvasSurface.DrawImageUnscaled(Image::FromBitmap(reduced), 0, 0);
  benchmark::DoNotOptimize(canvas.pixels());
}

// One save: the colour and alpha images made afresh, then the five kinds'
// six bitmaps each, the picture zoomed to fill the first frame.
void BM_ExportFrames(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const Size s = kSizes[index];
  const float zoom = static_cast<float>(kView) / static_cast<float>(std::min(s.width, s.height));
  for (auto _ : state) {
    const Image colour = MakeImage(index);
    const Image alpha = MakeImage(index);
    for (const Kind& kind : kKinds) {
      FrameAndReduce(colour, kind, kind.colour, zoom);
      FrameAndReduce(alpha, kind, InterpolationMode::kHighQuality, zoom);
    }
  }
}
BENCHMARK(BM_ExportFrames)
    ->DenseRange(0, 2)
    ->ArgName("size")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
