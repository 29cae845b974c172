/*
 * Draws an image scaled onto a bitmap. Each axis is clipped to its visible span, and a picture at
 * its own size with no phase is blended straight from the source. Otherwise a plan fixes the
 * source plane, sampling, filters and key, and one resampler serves the whole draw. Its pixels go
 * through the image's held window if that fits the budget, else straight into the target when
 * opaque, else through scratch bands. Spans and rectangles are in the scaled picture's own
 * coordinates; adding an axis's shift gives target coordinates.
 */
#include "raster/scaled_draw.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "imaging/thread_scratch.h"
#include "raster/bitmap.h"
#include "raster/blend.h"
#include "raster/filter_weights.h"
#include "raster/image_access.h"

namespace visage::raster {
namespace {

constexpr int kMaxLevel = 30;
// Bounds the scratch memory to 64 rows of the visible width, however tall the draw is.
constexpr int kBandRows = 64;

// Everything one draw needs to compute scaled pixels.
struct Plan {
  SourcePlane plane;
  AxisSampling samplingX;
  AxisSampling samplingY;
  AxisFilter filterX;
  AxisFilter filterY;
  ScaledKey key;
  ScaledRect visible;
};

// The pyramid level a prefiltered reduction starts from: the smallest level
// still at least as big as the scaled picture on both axes. Its size is a
// function of the image alone, so whether a draw uses it never depends on
// what the cache happens to hold.
int ChooseLevel(const Image& image, double stepX, double stepY, InterpolationMode mode) {
  const ImageCache* cache = ImageAccess::Cache(image);
  if (mode == InterpolationMode::kDefault || cache == nullptr) {
    return 0;
  }
  // The less reduced axis decides, so neither axis of the level falls below the size drawn. Steps
  // of 5 and 3 give 3, which passes 2 but not 4: level 1.
  const double step = std::min(stepX, stepY);
  int level = 0;
  while (level < kMaxLevel && step >= static_cast<double>(2LL << level)) {
    ++level;
  }
  // A pyramid over half the budget is given up entirely rather than replaced by a smaller level.
  // The window's limit is what the pyramid leaves of the budget.
  if (Pyramid::BytesUpTo(image.width(), image.height(), level) > cache->budget / 2) {
    return 0;
  }
  return level;
}

AxisFilter FilterFor(InterpolationMode mode, double step) {
  switch (mode) {
    case InterpolationMode::kDefault:
      return {FilterShape::kBilinear, false, false};
    case InterpolationMode::kHighQualityBilinear:
      return {FilterShape::kBilinear, true, false};
    case InterpolationMode::kHighQuality:
      break;
  }
  // The last flag is set only when this axis is enlarged. A chosen level cannot cause that, since
  // it leaves both steps at 1 or more. The axes are judged separately, so one may have the flag
  // and the other not.
  return {FilterShape::kCubic, true, step < 1.0};
}

Plan MakePlan(const Image& image, const AxisPlacement& px, const AxisPlacement& py,
              const Span& visX, const Span& visY, InterpolationMode mode) {
  Plan plan;
  plan.plane = ImageAccess::Plane(image);
  // Source pixels per scaled pixel: 1000 pixels drawn over an extent of 250 give a step of 4.
  const double stepX = image.width() / px.extent;
  const double stepY = image.height() / py.extent;
  int level = ChooseLevel(image, stepX, stepY, mode);
  if (level > 0) {
    ImageCache& cache = *ImageAccess::Cache(image);
    // A copy, because plan.plane receives the level's result while the full picture is its input.
    const SourcePlane base = plan.plane;
    if (!cache.pyramid.Level(base, level, cache.budget / 2, plan.plane)) {
      level = 0;  // out of memory: the full picture, slower but still prefiltered
      plan.plane = ImageAccess::Plane(image);
    }
  }
  // Computed after the fallback above, so a failed level counts as 1. A step of 5 at level 2
  // becomes 5 / 4 = 1.25 on the smaller plane.
  const double levelScale = static_cast<double>(1LL << level);
  plan.samplingX = {px.phase, stepX / levelScale, plan.plane.width};
  plan.samplingY = {py.phase, stepY / levelScale, plan.plane.height};
  plan.filterX = FilterFor(mode, plan.samplingX.step);
  plan.filterY = FilterFor(mode, plan.samplingY.step);
  // The shifts are left out, so moving the picture by whole pixels keeps the key and the held
  // pixels stay usable. The level is the one really used, after any fallback.
  plan.key = {static_cast<int>(mode), level, px.phase, px.extent, py.phase, py.extent};
  plan.visible = {visX.first, visY.first, visX.last, visY.last};
  return plan;
}

// Resamples parts of the visible rectangle, the weights made once per draw.
class AreaResampler {
 public:
  explicit AreaResampler(const Plan& plan) : m_plan(plan) {}
  void operator()(const ScaledRect& area, std::uint8_t* out, std::size_t stride) {
    const ScaledRect& v = m_plan.visible;
    // Made on the first call, so a draw whose window already holds everything computes no weights.
    // Both axes are set together, so testing one is enough.
    if (!m_columns) {
      m_columns = ComputeAxisWeights(m_plan.samplingX, m_plan.filterX, v.x0, v.x1);
      m_rows = ComputeAxisWeights(m_plan.samplingY, m_plan.filterY, v.y0, v.y1);
    }
    // Weight entries count from the visible corner: with v.x0 at 100, an area starting at 140
    // starts at entry 40. The area must therefore lie inside the visible rectangle.
    ResampleRect(m_plan.plane, *m_columns, *m_rows, static_cast<int>(area.x0 - v.x0),
                 static_cast<int>(area.x1 - v.x0), static_cast<int>(area.y0 - v.y0),
                 static_cast<int>(area.y1 - v.y0), out, stride);
  }

 private:
  // A reference: the plan must outlive the resampler.
  const Plan& m_plan;
  std::optional<AxisWeights> m_columns;
  std::optional<AxisWeights> m_rows;
};

std::uint8_t* TargetAt(Bitmap& target, std::int64_t x, std::int64_t y) {
  return target.pixels() + target.stride() * static_cast<std::size_t>(y) +
         static_cast<std::size_t>(x) * 4;
}

void BlendRows(const std::uint8_t* rows, std::size_t stride, const ScaledRect& area, bool opaque,
               Bitmap& target, const AxisPlacement& px, const AxisPlacement& py) {
  const int count = static_cast<int>(area.width());
  for (std::int64_t y = area.y0; y < area.y1; ++y, rows += stride) {
    std::uint8_t* out = TargetAt(target, area.x0 + px.shift, y + py.shift);
    if (opaque) {
      CopyOpaqueRow(rows, count, out);
    } else {
      BlendPremultipliedRow(rows, count, out);
    }
  }
}

// The image one to one: no resampling, the source blended as it is.
void DrawIdentity(const Image& image, Bitmap& target, const AxisPlacement& px,
                  const AxisPlacement& py, const Span& visX, const Span& visY) {
  const SourcePlane plane = ImageAccess::Plane(image);
  const int count = static_cast<int>(visX.size());
  for (std::int64_t y = visY.first; y < visY.last; ++y) {
    // At one to one a scaled coordinate is also the source coordinate, so the span indexes the
    // plane directly.
    const std::uint8_t* row = plane.pixels + plane.stride * static_cast<std::size_t>(y) +
                              static_cast<std::size_t>(visX.first) * 4;
    std::uint8_t* out = TargetAt(target, visX.first + px.shift, y + py.shift);
    // Tested before opaque, because here the value lies in the fourth byte, which the next branch
    // ignores.
    if (plane.gray && plane.grayByte == 3) {
      CopyAlphaAsGrayRow(row, count, out);
    } else if (plane.opaque) {
      CopyIgnoringAlphaRow(row, count, out);
    } else {
      BlendStraightRow(row, count, out);
    }
  }
}

// The window of the image's cache, or null when it would not fit the budget.
const std::uint8_t* HeldWindowPixels(const Image& image, const Plan& plan, const Bitmap& target,
                                     const AxisPlacement& px, const AxisPlacement& py,
                                     AreaResampler& resampler, std::size_t& stride) {
  ImageCache* cache = ImageAccess::Cache(image);
  if (cache == nullptr || !cache->keepsWindow) {
    return nullptr;
  }
  // The most that can ever show, not what shows now: a 5000-pixel picture on an 800-pixel target
  // needs 800, a 300-pixel one needs 300. Panning at the same zoom thus never outgrows the window.
  const int spanW = static_cast<int>(std::min<std::int64_t>(target.width(), px.end - px.begin));
  const int spanH = static_cast<int>(std::min<std::int64_t>(target.height(), py.end - py.begin));
  const std::size_t need =
      std::size_t{4} * static_cast<std::size_t>(spanW) * static_cast<std::size_t>(spanH);
  // Only at level 0, where the plan reads the full picture; at other levels its plane came from
  // the pyramid.
  if (plan.key.level == 0 && cache->pyramid.bytes() + need > cache->budget) {
    cache->pyramid.Release();  // not used at this zoom; rebuilt when needed again
  }
  // Read again after the possible release. The sizes are unsigned, so a pyramid larger than the
  // budget must give 0 instead of wrapping to a huge limit.
  const std::size_t pyramidBytes = cache->pyramid.bytes();
  const std::size_t limit = cache->budget > pyramidBytes ? cache->budget - pyramidBytes : 0;
  return cache->window.EnsureHeld(
      plan.key, plan.visible, spanW, spanH, limit,
      [&resampler](const ScaledRect& a, std::uint8_t* o, std::size_t s) { resampler(a, o, s); },
      stride);
}

// Without a window: bands of rows computed into scratch memory and blended.
void DrawThroughScratch(const Plan& plan, AreaResampler& resampler, Bitmap& target,
                        const AxisPlacement& px, const AxisPlacement& py) {
  const ScaledRect& v = plan.visible;
  const std::size_t stride = static_cast<std::size_t>(v.width()) * 4;
  struct Site;
  std::vector<std::uint8_t>& scratch = ThreadScratch<std::vector<std::uint8_t>, Site>();
  scratch.resize(stride * kBandRows);
  for (std::int64_t y = v.y0; y < v.y1; y += kBandRows) {
    // The last band is cut at the end: 150 rows go as 64, 64 and 22.
    const ScaledRect band{v.x0, y, v.x1, std::min<std::int64_t>(y + kBandRows, v.y1)};
    resampler(band, scratch.data(), stride);
    BlendRows(scratch.data(), stride, band, plan.plane.opaque, target, px, py);
  }
}

}  // namespace

void DrawScaled(const Image& image, Bitmap& target, const AxisPlacement& px,
                const AxisPlacement& py, InterpolationMode mode) {
  const Span visX = VisibleSpan(px, target.width());
  const Span visY = VisibleSpan(py, target.height());
  if (visX.empty() || visY.empty()) {
    return;
  }
  // The mode plays no part here, and the cache is left untouched.
  if (px.phase == 0 && py.phase == 0 && px.extent == image.width() && py.extent == image.height()) {
    DrawIdentity(image, target, px, py, visX, visY);
    return;
  }
  const Plan plan = MakePlan(image, px, py, visX, visY, mode);
  AreaResampler resampler(plan);
  std::size_t stride = 0;
  // Held pixels cover the whole visible rectangle from its top-left corner, so one pass finishes
  // the draw. Null means no window, and the draw goes on without one.
  if (const std::uint8_t* held = HeldWindowPixels(image, plan, target, px, py, resampler, stride)) {
    BlendRows(held, stride, plan.visible, plan.plane.opaque, target, px, py);
    return;
  }
  if (plan.plane.opaque) {
    // Opaque pixels are copied as they come: resample straight into the target.
    const ScaledRect& v = plan.visible;
    resampler(v, TargetAt(target, v.x0 + px.shift, v.y0 + py.shift), target.stride());
    return;
  }
  DrawThroughScratch(plan, resampler, target, px, py);
}

}  // namespace visage::raster
