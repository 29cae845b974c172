#include "editing/export_pipeline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>

#include "editing/crop_geometry.h"
#include "imaging/portrait_writer.h"
#include "imaging/replace_file.h"
#include "imaging/temporary_files.h"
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

std::atomic<bool> g_refuseThreads{false};

// Starts `work` on a thread of its own; an invalid future when none starts.
template <typename Work>
auto TryStartThread(Work work) -> std::future<decltype(work())> {
  try {
    if (!g_refuseThreads.load()) return std::async(std::launch::async, std::move(work));
  } catch (const std::system_error&) {
  }
  return {};
}

// Runs `work` on a second thread when one can be started, else on this one.
template <typename Work>
auto StartBeside(Work work) -> std::future<decltype(work())> {
  // Shared, so that it is still there to run here when no thread starts.
  const auto shared = std::make_shared<Work>(std::move(work));
  auto beside = TryStartThread([shared] { return (*shared)(); });
  if (beside.valid()) return beside;
  std::promise<decltype(work())> done;
  done.set_value((*shared)());
  return done.get_future();
}

// The five files of one save: each staged (written and synced under a
// temporary name) as soon as its kind is rendered, in whatever order the
// kinds are rendered, and placed in kind order.
struct StagedKinds {
  std::array<StagedFile, kKindCount> files;
  // Per kind, once staging has ended: its failure, if any, or the failure
  // that kept the kind from being rendered.
  std::array<std::promise<std::optional<Failure>>, kKindCount> staged;
  std::array<std::shared_future<std::optional<Failure>>, kKindCount> results;

  StagedKinds() {
    for (int i = 0; i < kKindCount; ++i) results[i] = staged[i].get_future().share();
  }
};

// Places the staged files in kind order as each one's staging ends. The first
// failure ends the placing: the files after it stay unplaced and their
// temporaries go with `kinds`.
std::optional<Failure> PlaceInKindOrder(StagedKinds& kinds) {
  for (int i = 0; i < kKindCount; ++i) {
    if (std::optional<Failure> failure = kinds.results[i].get()) return failure;
    Failure error;
    if (!kinds.files[i].Place(&error, FolderSync::kByCaller)) return error;
  }
  return std::nullopt;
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
  if (std::filesystem::exists(folder, error)) return std::nullopt;
  // Each missing folder from the top down, so the failure names the step.
  std::filesystem::path step;
  for (const auto& part : folder) {
    step /= part;
    const auto status = std::filesystem::status(step, error);
    if (std::filesystem::is_directory(status)) continue;
    if (std::filesystem::exists(status)) {
      return Failure{step.string(), std::generic_category().message(ENOTDIR)};
    }
    if (!std::filesystem::create_directory(step, error) && error) {
      return Failure{step.string(), error.message()};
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
  thread_local RenderScratch threadScratch;
  RenderScratch& scratch = threadScratch;  // this thread's, also where the alpha path runs

  const PlacedRect rect{placement.x, placement.y, DrawnSize(source.color.width(), placement.scale),
                        DrawnSize(source.color.height(), placement.scale)};
  // The two paths share nothing but the read-only source, kind and rectangle.
  // An opaque picture covering the frame has an alpha of 255 all over it,
  // which reduces to 255 all over the reduction: nothing to render then, as
  // for a kind whose alpha is the mask alone. Only a render is worth a thread.
  const bool covers = CoversFrame(rect, kind);
  const bool covered = source.opaque && covers;
  const bool alphaRendered = kind.alphaRule == AlphaRule::kMaskTimesSourceAlpha && !covered;
  std::future<bool> alphaPath;
  if (alphaRendered) {
    alphaPath = StartBeside([&] { return RenderAlphaCanvas(scratch, source, kind, rect); });
  }
  const bool colorDone =
      RenderFrame(scratch.colorFrame, source.color, kind, rect, kind.colorMode, covers) &&
      ReduceOntoCanvas(canvas, scratch.colorFrame, kind, kind.colorMode,
                       {raster::ImageTone::kColour, covers});
  const bool alphaDone = !alphaRendered || alphaPath.get();
  if (!colorDone || !alphaDone) {
    return Failure{{}, "内存不足，无法生成 " + KindText(kindIndex) + " 号头像"};
  }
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

std::optional<Failure> ExportPortrait(const PortraitSource& source, const KindsTable& kinds,
                                      const KindMasks& masks, const Placements& placements,
                                      std::int32_t number, const std::filesystem::path& folder) {
  for (int i = 0; i < kKindCount; ++i) {
    std::string problem = MaskProblem(kinds[i], masks, i);
    if (!problem.empty()) return Failure{{}, std::move(problem)};
  }
  RemoveStaleTemporaries(folder);
  // Each kind's file is staged on a thread of its own as soon as the kind is
  // rendered, so the waits for the disk overlap one another and the renders;
  // the biggest file renders first. A placer renames the files in kind order
  // as they become ready, so the first failure ends the save: the files after
  // it are removed unplaced. After a kind fails to render, only the kinds
  // before it are still rendered. The folder is synced once, at the end.
  thread_local raster::Bitmap canvases[kKindCount];
  StagedKinds staged;
  std::future<std::optional<Failure>> placer =
      TryStartThread([&staged] { return PlaceInKindOrder(staged); });
  std::array<std::future<bool>, kKindCount> staging;
  int failedKind = kKindCount;
  for (const int i : RenderOrder(kinds)) {
    const std::filesystem::path file = folder / PortraitFileName(kFirstKindNumber + i, number);
    if (i > failedKind) {
      staged.staged[i].set_value(
          Failure{file.string(), {}});  // never placed: an earlier kind failed
      continue;
    }
    raster::Bitmap& canvas = canvases[i];
    if (std::optional<Failure> failure =
            RenderKindCanvas(source, kinds, masks, i, placements[i], canvas)) {
      // Kinds after it that were rendered already are staged but never placed.
      failure->file = file.string();
      staged.staged[i].set_value(std::move(failure));
      failedKind = i;
      continue;
    }
    staging[i] = StartBeside([&staged, &canvas, file, i] {
      Failure error;
      const bool written = StagePortraitBmp(canvas.pixels(), file, canvas.width(), canvas.height(),
                                            staged.files[i], &error);
      staged.staged[i].set_value(written ? std::nullopt : std::optional<Failure>(error));
      return written;
    });
  }
  std::optional<Failure> failure = placer.valid() ? placer.get() : PlaceInKindOrder(staged);
  for (std::future<bool>& task : staging) {
    if (task.valid()) task.get();
  }
  Failure syncError;
  if (!SyncFolder(folder, &syncError) && !failure) return syncError;
  return failure;
}

void RefuseThreadsForTesting(bool refuse) { g_refuseThreads.store(refuse); }

std::string ExportFailureText(const Failure& failure) {
  if (failure.file.empty()) return "保存失败：" + failure.reason + "。没有写入任何文件。";
  return "无法写入文件“" + failure.file + "”：" + failure.reason +
         "。\n已写好的文件保留，这张头像仍可再次保存。";
}

}  // namespace visage
