#include "portrait/export_pipeline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>

#include "imaging/file_io.h"
#include "imaging/portrait_writer.h"
#include "imaging/replace_file.h"
#include "imaging/temporary_files.h"
#include "imaging/thread_scratch.h"
#include "jobs/thread_start.h"
#include "portrait/crop_geometry.h"
#include "raster/bitmap.h"
#include "raster/image.h"
#include "raster/surface.h"

namespace visage {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

using raster::InterpolationMode;

// The scratch bitmaps of one render, kept between renders on the same thread
// so their memory is reused.
struct RenderScratch {
  raster::Bitmap colorFrame, alphaFrame, alphaCanvas;
};

// The source's rectangle in the frame: its placement and its drawn size.
struct PlacedRect {
  int x, y, width, height;
};

// `image` (opaque, as the source's images are) stretched onto `rect` of a
// frame that starts transparent. A rectangle covering the frame paints every
// pixel, so the frame is not cleared.
bool RenderFrame(raster::Bitmap& frame, const raster::Image& image, const PortraitKind& kind,
                 const PlacedRect& rect, InterpolationMode mode, bool paintsAll) {
  if (!(paintsAll ? frame.ResetUncleared(kind.viewWidth, kind.viewHeight)
                  : frame.Reset(kind.viewWidth, kind.viewHeight))) {
    return false;
  }
  raster::Surface surface(frame);
  surface.SetSmoothingMode(raster::SmoothingMode::kAntiAlias);
  surface.SetInterpolationMode(mode);
  return surface.DrawImage(image, rect.x, rect.y, rect.width, rect.height);
}

// What a plain white alpha image gives when rendered: white on its rectangle,
// transparent elsewhere.
bool FillFrame(raster::Bitmap& frame, const PortraitKind& kind, const PlacedRect& rect) {
  if (!frame.Reset(kind.viewWidth, kind.viewHeight)) return false;
  return raster::Surface(frame).FillRect(0xFFFFFFFF, rect.x, rect.y, rect.width, rect.height);
}

// How a frame's pixels look, which lets its reduction skip work: gray, and
// opaque all over (when the picture covers it).
struct FrameLook {
  raster::ImageTone tone;
  bool opaque;
};

// The frame reduced by the divisor over opaque black, in the top-left corner
// of a black canvas. The reduction is opaque, so drawing it straight onto the
// canvas gives the pixels a reduction bitmap laid there would.
bool ReduceOntoCanvas(raster::Bitmap& canvas, raster::Bitmap& frame, const PortraitKind& kind,
                      InterpolationMode mode, FrameLook look) {
  if (!canvas.ResetUncleared(kind.outWidth, kind.outHeight)) return false;  // cleared black below
  raster::Surface reduce(canvas);
  reduce.SetSmoothingMode(raster::SmoothingMode::kAntiAlias);
  reduce.SetInterpolationMode(mode);
  raster::Image frameImage = raster::Image::FromBitmap(
      frame, look.tone, look.opaque ? raster::ImageAlpha::kOpaque : raster::ImageAlpha::kStraight);
  return reduce.Clear(kOpaqueBlack) &&
         reduce.DrawImage(frameImage, 0, 0, kind.viewWidth / kind.divisor,
                          kind.viewHeight / kind.divisor);
}

bool CoversFrame(const PlacedRect& rect, const PortraitKind& kind) {
  return rect.x <= 0 && rect.y <= 0 &&
         static_cast<long long>(rect.x) + rect.width >= kind.viewWidth &&
         static_cast<long long>(rect.y) + rect.height >= kind.viewHeight;
}

// The alpha path: the source's alpha through the kind's frame and reduction,
// always resampled in high quality.
bool RenderAlphaCanvas(RenderScratch& scratch, const PortraitSource& source,
                       const PortraitKind& kind, const PlacedRect& rect) {
  const bool covers = CoversFrame(rect, kind);
  const bool framed = source.opaque ? FillFrame(scratch.alphaFrame, kind, rect)
                                    : RenderFrame(scratch.alphaFrame, source.alpha, kind, rect,
                                                  InterpolationMode::kHighQuality, covers);
  // The alpha image is gray, and so is a frame of it: transparent black
  // around gray or white.
  return framed &&
         ReduceOntoCanvas(scratch.alphaCanvas, scratch.alphaFrame, kind,
                          InterpolationMode::kHighQuality, {raster::ImageTone::kGray, covers});
}

// Stages one kind's file; whatever goes wrong on the way, an exception
// included, is the kind's failure, so a waiting save always hears of it.
std::optional<Failure> StageKind(const raster::Bitmap& canvas, const std::filesystem::path& file,
                                 StagedFile& staged) noexcept {
  try {
    Failure error;
    if (StagePortraitBmp(canvas.pixels(), file, canvas.width(), canvas.height(), staged, &error)) {
      return std::nullopt;
    }
    return error;
  } catch (const std::exception& exception) {
    return Failure{file.string(), exception.what()};
  } catch (...) {
    return Failure{file.string(), "未知错误"};
  }
}

// The kinds by the size of their files, biggest first: the longest write and
// sync then start first and run while the other kinds render.
std::array<int, kKindCount> RenderOrder(const KindsTable& kinds) {
  std::array<int, kKindCount> order;
  for (int i = 0; i < kKindCount; ++i) order[i] = i;
  const auto bytes = [&](int i) {
    return static_cast<long long>(kinds[i].outWidth) * kinds[i].outHeight;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return bytes(a) > bytes(b); });
  return order;
}

std::string KindText(int kindIndex) { return std::to_string(kFirstKindNumber + kindIndex); }

// A kind that cannot be rendered: the reason names the kind, not a file,
// since none was written.
Failure RenderFailure(int kindIndex) {
  return Failure{{}, "内存不足，无法生成 " + KindText(kindIndex) + " 号头像"};
}

// Why the kind's mask cannot be used with its canvas; empty when it can.
std::string MaskProblem(const PortraitKind& kind, const KindMasks& masks, int kindIndex) {
  const std::string name = std::to_string(kFirstMaskResource + kindIndex);
  if (masks[kindIndex] == nullptr) {
    return "内置遮罩 " + name + " 未能载入，无法生成 " + KindText(kindIndex) + " 号头像";
  }
  const MaskGrid grid = kMaskGrids[kindIndex];
  if (kind.outWidth != grid.width || kind.outHeight != grid.height) {
    return "内置遮罩 " + name + " 与 " + KindText(kindIndex) + " 号头像的画布大小不符";
  }
  return {};
}

}  // namespace

std::string PortraitFileName(int kindNumber, std::int32_t number) {
  char name[64];
  std::snprintf(name, sizeof name, "%.5d_%.5d.bmp", kindNumber, number);
  return name;
}

std::optional<Failure> EnsureOutputFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return std::nullopt;
  // Each missing folder from the top down, so the failure names the step.
  // The root ("/", or "C:\" on Windows) is where the steps start: "C:" alone
  // is no folder one could make.
  std::filesystem::path step = folder.root_path();
  for (const auto& part : folder.relative_path()) {
    step /= part;
    const auto status = std::filesystem::status(step, error);
    if (std::filesystem::is_directory(status)) continue;
    if (error && error != std::errc::no_such_file_or_directory) {
      return Failure{step.string(),
                     SystemReason(error)};  // a link in a loop, a folder not searchable
    }
    if (std::filesystem::exists(status)) {
      return Failure{step.string(), SystemReason(ENOTDIR)};
    }
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(step, error))) {
      // A link to nothing: what it names is not there to write into.
      return Failure{step.string(), SystemReason(ENOENT)};
    }
    if (!std::filesystem::create_directory(step, error) && error) {
      return Failure{step.string(), SystemReason(error)};
    }
  }
  return std::nullopt;
}

const KindMasks& BuiltInMasks() {
  static const KindMasks masks = FindMasks(BuiltInMaskResources(), nullptr);
  return masks;
}

std::optional<Failure> RenderKindCanvas(const PortraitSource& source, const KindsTable& kinds,
                                        const KindMasks& masks, int kindIndex,
                                        const Placement& placement, raster::Bitmap& canvas) {
  const PortraitKind& kind = kinds[kindIndex];
  if (std::string problem = MaskProblem(kind, masks, kindIndex); !problem.empty()) {
    return Failure{{}, std::move(problem)};
  }
  struct Site;
  // This thread's, also where the alpha path runs.
  RenderScratch& scratch = ThreadScratch<RenderScratch, Site>();

  const PlacedRect rect{placement.x, placement.y, DrawnSize(source.color.width(), placement.scale),
                        DrawnSize(source.color.height(), placement.scale)};
  // The two paths share nothing but the read-only source, kind and rectangle.
  // An opaque picture covering the frame has an alpha of 255 all over it,
  // which reduces to 255 all over the reduction: nothing to render then, as
  // for a kind whose alpha is the mask alone. Only a render is worth a thread.
  const bool covers = CoversFrame(rect, kind);
  const bool covered = source.opaque && covers;
  const bool alphaRendered = kind.alphaRule == AlphaRule::kMaskTimesSourceAlpha && !covered;
  // An image is drawn from one thread at a time: the same image as colour
  // and alpha renders both paths here, one after the other.
  const bool beside = &source.alpha != &source.color;
  std::future<bool> alphaPath;
  if (alphaRendered && beside) {
    alphaPath = RunBeside([&] { return RenderAlphaCanvas(scratch, source, kind, rect); });
  }
  const bool colorDone =
      RenderFrame(scratch.colorFrame, source.color, kind, rect, kind.colorMode, covers) &&
      ReduceOntoCanvas(canvas, scratch.colorFrame, kind, kind.colorMode,
                       {raster::ImageTone::kColour, covers});
  const bool alphaDone =
      !alphaRendered || (beside ? alphaPath.get() : RenderAlphaCanvas(scratch, source, kind, rect));
  if (!colorDone || !alphaDone) return RenderFailure(kindIndex);
  if (kind.alphaRule == AlphaRule::kMaskTimesSourceAlpha && covered) {
    ComposeMaskWithinRect(canvas.pixels(), masks[kindIndex], canvas.width(), canvas.height(),
                          kind.viewWidth / kind.divisor, kind.viewHeight / kind.divisor);
  } else {
    const std::size_t pixels =
        static_cast<std::size_t>(canvas.width()) * static_cast<std::size_t>(canvas.height());
    ComposePortraitAlpha(canvas.pixels(), scratch.alphaCanvas.pixels(), masks[kindIndex], pixels,
                         kind.alphaRule);
  }
  return std::nullopt;
}

namespace {

// Renders the kinds, biggest file first, and stages each kind's file on a
// thread of its own as soon as it is rendered, so the waits for the disk
// overlap one another and the renders. The first failure ends the rendering;
// every staging begun is waited for.
std::optional<Failure> RenderAndStage(const PortraitSource& source, const KindsTable& kinds,
                                      const KindMasks& masks, const Placements& placements,
                                      std::int32_t number, const std::filesystem::path& folder,
                                      std::array<StagedFile, kKindCount>& files) {
  struct Site;
  std::array<raster::Bitmap, kKindCount>& canvases =
      ThreadScratch<std::array<raster::Bitmap, kKindCount>, Site>();
  std::array<std::future<std::optional<Failure>>, kKindCount> staging;
  std::optional<Failure> failure;
  for (const int i : RenderOrder(kinds)) {
    const std::filesystem::path file = folder / PortraitFileName(kFirstKindNumber + i, number);
    raster::Bitmap& canvas = canvases[i];
    try {
      failure = RenderKindCanvas(source, kinds, masks, i, placements[i], canvas);
    } catch (const std::exception&) {
      failure = RenderFailure(i);
    }
    if (failure) break;
    StagedFile& staged = files[i];
    try {
      staging[i] = RunBeside([&canvas, file, &staged] { return StageKind(canvas, file, staged); });
    } catch (const std::exception& exception) {
      failure = Failure{file.string(), exception.what()};
      break;
    }
  }
  // In kind order, so that the failure told is the first kind's of those that failed.
  for (std::future<std::optional<Failure>>& task : staging) {
    if (!task.valid()) continue;
    std::optional<Failure> staged = task.get();
    if (staged && !failure) failure = std::move(staged);
  }
  return failure;
}

// Places the five staged files in kind order. A rename failing here is rare
// (the checks ran while staging); the kinds placed before it stay.
std::optional<ExportFailure> PlaceAll(std::array<StagedFile, kKindCount>& files) {
  for (int i = 0; i < kKindCount; ++i) {
    Failure error;
    if (!files[i].Place(&error, FolderSync::kByCaller)) return ExportFailure{error, i};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ExportFailure> ExportPortrait(const PortraitSource& source, const KindsTable& kinds,
                                            const KindMasks& masks, const Placements& placements,
                                            std::int32_t number,
                                            const std::filesystem::path& folder) {
  for (int i = 0; i < kKindCount; ++i) {
    std::string problem = MaskProblem(kinds[i], masks, i);
    if (!problem.empty()) return ExportFailure{{{}, std::move(problem)}, 0};
  }
  RemoveStaleTemporaries(folder);
  // Five files or none: all five are staged before the first is placed, so a
  // save that fails on the way leaves the number's old files as they were.
  std::array<StagedFile, kKindCount> files;
  if (auto failure = RenderAndStage(source, kinds, masks, placements, number, folder, files)) {
    return ExportFailure{std::move(*failure), 0};
  }
  std::optional<ExportFailure> failure = PlaceAll(files);
  Failure syncError;
  if (!SyncFolder(folder, &syncError) && !failure) return ExportFailure{syncError, kKindCount};
  return failure;
}

std::string ExportFailureText(const ExportFailure& failure) {
  if (failure.file.empty()) return "保存失败：" + failure.reason + "。没有写入任何文件。";
  const std::string kept = failure.placedKinds == 0 ? "没有替换任何头像文件"
                           : failure.placedKinds == kKindCount
                               ? "五个头像文件均已替换，但可能尚未写入磁盘"
                               : "此前的头像文件已替换";
  return "无法写入文件“" + failure.file + "”：" + failure.reason + "。\n" + kept +
         "，这张头像仍可再次保存。";
}

}  // namespace visage
