#include "editing/export_pipeline.h"

#include <cstdio>
#include <future>
#include <system_error>

#include "editing/crop_geometry.h"
#include "editing/portrait_kinds.h"
#include "imaging/portrait_writer.h"
#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"

namespace visage {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

using raster::InterpolationMode;

// The bitmaps of one kind, kept between saves so their memory is reused.
struct KindBitmaps {
  raster::Bitmap colorFrame, colorReduction, alphaFrame, alphaReduction, colorCanvas, alphaCanvas;
};

// The source's rectangle in the frame: its placement and its drawn size.
struct PlacedRect {
  int x, y, width, height;
};

// `image` stretched onto `rect` of a frame that starts transparent.
void RenderFrame(raster::Bitmap& frame, const raster::Image& image, const PortraitKind& kind,
                 const PlacedRect& rect, InterpolationMode mode) {
  frame.Reset(kind.viewWidth, kind.viewHeight);
  raster::Surface surface(frame);
  surface.SetSmoothingMode(raster::SmoothingMode::kAntiAlias);
  surface.SetInterpolationMode(mode);
  surface.DrawImage(image, rect.x, rect.y, rect.width, rect.height);
}

// What a plain white alpha image gives when rendered: white on its rectangle,
// transparent elsewhere.
void FillFrame(raster::Bitmap& frame, const PortraitKind& kind, const PlacedRect& rect) {
  frame.Reset(kind.viewWidth, kind.viewHeight);
  raster::Surface(frame).FillRect(0xFFFFFFFF, rect.x, rect.y, rect.width, rect.height);
}

// The frame reduced by the divisor over opaque black, then laid unscaled into
// the top-left corner of a black canvas.
void ReduceOntoCanvas(raster::Bitmap& reduction, raster::Bitmap& canvas, raster::Bitmap& frame,
                      const PortraitKind& kind, InterpolationMode mode) {
  reduction.Reset(kind.viewWidth / kind.divisor, kind.viewHeight / kind.divisor);
  raster::Surface reduce(reduction);
  reduce.Clear(kOpaqueBlack);
  reduce.SetSmoothingMode(raster::SmoothingMode::kAntiAlias);
  reduce.SetInterpolationMode(mode);
  raster::Image frameImage = raster::Image::FromBitmap(frame);
  reduce.DrawImage(frameImage, 0, 0, reduction.width(), reduction.height());

  canvas.Reset(kind.outWidth, kind.outHeight);
  raster::Surface lay(canvas);
  lay.Clear(kOpaqueBlack);
  lay.SetSmoothingMode(raster::SmoothingMode::kAntiAlias);
  lay.SetInterpolationMode(mode);
  raster::Image reductionImage = raster::Image::FromBitmap(reduction);
  lay.DrawImageUnscaled(reductionImage, 0, 0);
}

std::optional<ExportFailure> MissingMask() {
  for (int i = 0; i < kKindCount; ++i) {
    if (g_masks[i] == nullptr) {
      return ExportFailure{{},
                           "内置遮罩 " + std::to_string(kFirstMaskResource + i) +
                               " 未能载入，无法生成 " + std::to_string(kFirstKindNumber + i) +
                               " 号头像"};
    }
  }
  return std::nullopt;
}

}  // namespace

std::string PortraitFileName(int kindNumber, std::int32_t number) {
  char name[64];
  std::snprintf(name, sizeof name, "%.5d_%.5d.bmp", kindNumber, number);
  return name;
}

void EnsureOutputFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) std::filesystem::create_directories(folder, error);
}

std::optional<ExportFailure> ExportPortrait(const raster::Image& colorImage,
                                            const raster::Image& alphaImage, bool opaqueSource,
                                            const std::array<Placement, kKindCount>& placements,
                                            std::int32_t number,
                                            const std::filesystem::path& folder) {
  if (auto missing = MissingMask()) return missing;
  thread_local KindBitmaps bitmaps;
  KindBitmaps& b = bitmaps;  // this thread's, also where the alpha path runs elsewhere
  for (int i = 0; i < kKindCount; ++i) {
    const PortraitKind& kind = g_kinds[i];
    const InterpolationMode colorMode =
        i >= 3 ? InterpolationMode::kHighQualityBilinear : InterpolationMode::kDefault;
    const Placement& p = placements[i];
    const PlacedRect rect{p.x, p.y, DrawnSize(colorImage.width(), p.scale),
                          DrawnSize(colorImage.height(), p.scale)};
    // The two paths share nothing but the read-only kind and rectangle.
    auto alphaPath = std::async(std::launch::async, [&] {
      if (opaqueSource) {
        FillFrame(b.alphaFrame, kind, rect);
      } else {
        RenderFrame(b.alphaFrame, alphaImage, kind, rect, InterpolationMode::kHighQuality);
      }
      ReduceOntoCanvas(b.alphaReduction, b.alphaCanvas, b.alphaFrame, kind,
                       InterpolationMode::kHighQuality);
    });
    RenderFrame(b.colorFrame, colorImage, kind, rect, colorMode);
    ReduceOntoCanvas(b.colorReduction, b.colorCanvas, b.colorFrame, kind, colorMode);
    alphaPath.wait();

    const std::filesystem::path file = folder / PortraitFileName(kFirstKindNumber + i, number);
    WriteError error;
    if (!WritePortraitBmp(b.colorCanvas.pixels(), b.alphaCanvas.pixels(), file,
                          b.colorCanvas.width(), b.colorCanvas.height(), i, &error)) {
      return ExportFailure{error.file.string(), error.reason};
    }
  }
  return std::nullopt;
}

std::string ExportFailureText(const ExportFailure& failure) {
  if (failure.file.empty()) return "保存失败：" + failure.reason + "。没有写入任何文件。";
  return "无法写入文件“" + failure.file + "”：" + failure.reason +
         "。\n已写好的文件保留，这张头像仍可再次保存。";
}

}  // namespace visage
