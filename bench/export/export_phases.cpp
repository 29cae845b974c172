// Where one export's time goes, phase by phase, in a fresh process:
//   bench_export_phases SOURCE OUT_DIR [KIND:X,Y,SCALE]...
// Prints the wall time of loading the source, of rendering each kind and of
// writing each file, in milliseconds. Run it a few times: the first phase that
// touches fresh memory pays its page faults, as a one-shot export does.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/portrait_job.h"
#include "imaging/masks.h"
#include "imaging/portrait_writer.h"
#include "imaging/source_bmp.h"
#include "portrait/export_pipeline.h"
#include "portrait/portrait_kinds.h"
#include "portrait/source_picture.h"
#include "raster/bitmap.h"
#include "raster/image.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace visage;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE OUT_DIR [KIND:X,Y,SCALE]...\n", argv[0]);
    return 2;
  }
  Placements placements{};
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const int kind = std::stoi(arg.substr(0, 2)) - kFirstKindNumber;
    if (kind < 0 || kind >= kKindCount || !cli::ParsePlacement(arg.substr(3), placements[kind])) {
      std::fprintf(stderr, "bad placement: %s\n", argv[i]);
      return 2;
    }
  }
  auto start = Clock::now();
  SourcePicture picture;
  if (auto failure = LoadSourcePicture(argv[1], picture, /*alphaImage=*/false)) {
    std::fprintf(stderr, "%s\n", FailureText(*failure).c_str());
    return 1;
  }
  const auto color =
      raster::Image::FromBmp32(picture.colorBmp.data(), picture.colorBmp.size(),
                               raster::ImageTone::kColour, raster::ImageReuse::kOneShot);
  const auto alpha = AlphaImageOf(picture, color, raster::ImageReuse::kOneShot);
  const PortraitSource source{color, alpha, picture.opaque};
  std::printf("load %.2f", Since(start));
  const KindMasks masks = FindMasks(BuiltInMaskResources(), nullptr);
  raster::Bitmap canvas;
  double render = 0, write = 0;
  for (int i = 0; i < kKindCount; ++i) {
    start = Clock::now();
    if (auto failure = RenderKindCanvas(source, StandardKinds(), masks, i, placements[i], canvas)) {
      std::fprintf(stderr, "%s\n", failure->reason.c_str());
      return 1;
    }
    const double r = Since(start);
    // Again with fresh images, so nothing the first render kept is reused.
    const auto color2 =
        raster::Image::FromBmp32(picture.colorBmp.data(), picture.colorBmp.size(),
                                 raster::ImageTone::kColour, raster::ImageReuse::kOneShot);
    const auto alpha2 = AlphaImageOf(picture, color2, raster::ImageReuse::kOneShot);
    start = Clock::now();
    RenderKindCanvas({color2, alpha2, source.opaque}, StandardKinds(), masks, i, placements[i],
                     canvas);
    const double again = Since(start);
    start = Clock::now();
    const std::string file = std::string(argv[2]) + "/" + PortraitFileName(kFirstKindNumber + i, 1);
    Failure error;
    if (!WritePortraitBmp(canvas.pixels(), file, canvas.width(), canvas.height(), &error)) {
      std::fprintf(stderr, "%s\n", FailureText(error).c_str());
      return 1;
    }
    const double w = Since(start);
    std::printf("  %d: %.2f(%.2f)+%.2f", kFirstKindNumber + i, r, again, w);
    render += r;
    write += w;
  }
  std::printf("  render %.2f write %.2f\n", render, write);
  return 0;
}
