/*
 * Works out, for each scaled index along one axis, which source pixels feed it and with what
 * weights. ComputeAxisWeights maps the index to a centre in the source, and EntryWeights samples
 * the kernel around it and folds taps outside the plane onto the edge. The result is then
 * normalised into a fixed-width slot of one flat array. The working vector is reused from entry to
 * entry.
 */
#include "raster/filter_weights.h"

#include <algorithm>
#include <cmath>

namespace visage::raster {
namespace {

double Kernel(FilterShape shape, double x) {
  x = std::fabs(x);
  if (shape == FilterShape::kBilinear) {
    return x < 1.0 ? 1.0 - x : 0.0;
  }
  constexpr double a = -0.5;
  if (x < 1.0) {
    return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
  }
  if (x < 2.0) {
    return (((x - 5.0) * x + 8.0) * x - 4.0) * a;
  }
  return 0.0;
}

double Radius(FilterShape shape) { return shape == FilterShape::kBilinear ? 1.0 : 2.0; }

// Weights of one entry over source pixels first..first+count-1; pixels beyond
// the plane fold onto its edge pixels. Zero weights at either end are dropped.
void EntryWeights(double centre, double scale, const AxisFilter& filter, int size,
                  std::vector<double>& folded, int& first, int& count) {
  const double support = Radius(filter.shape) * scale;
  const auto lowTap = static_cast<std::int64_t>(std::ceil(centre - support));
  const auto highTap = static_cast<std::int64_t>(std::floor(centre + support));
  const auto clampTap = [size](std::int64_t k) {
    return static_cast<int>(std::clamp<std::int64_t>(k, 0, size - 1));
  };
  // Both ends are clamped, so count is at least 1 and at most the source size, even for a centre
  // far off the plane.
  first = clampTap(lowTap);
  count = clampTap(highTap) - first + 1;
  folded.assign(static_cast<std::size_t>(count), 0.0);
  for (std::int64_t k = lowTap; k <= highTap; ++k) {
    folded[static_cast<std::size_t>(clampTap(k) - first)] +=
        Kernel(filter.shape, (static_cast<double>(k) - centre) / scale);
  }
  // A tap at exactly the kernel's radius weighs 0: at scale 1 a bilinear centre of 3 reads pixels
  // 2 to 4 as 0, 1, 0, trimmed to pixel 3 alone.
  while (count > 1 && folded[static_cast<std::size_t>(count - 1)] == 0.0) {
    --count;
  }
  int lead = 0;
  while (lead < count - 1 && folded[static_cast<std::size_t>(lead)] == 0.0) {
    ++lead;
  }
  folded.erase(folded.begin(), folded.begin() + lead);
  first += lead;
  count -= lead;
}

}  // namespace

AxisWeights ComputeAxisWeights(const AxisSampling& sampling, const AxisFilter& filter,
                               std::int64_t begin, std::int64_t end) {
  AxisWeights out;
  out.begin = begin;
  const auto entries = static_cast<std::size_t>(std::max<std::int64_t>(end - begin, 0));
  const double scale = filter.prefilter && sampling.step > 1.0 ? sampling.step : 1.0;
  out.taps = static_cast<int>(std::ceil(Radius(filter.shape) * scale)) * 2 + 1;
  // Folding leaves no more weights than the source has pixels.
  out.taps = std::min(out.taps, sampling.sourceSize);
  out.first.resize(entries);
  out.count.resize(entries);
  out.weights.assign(entries * static_cast<std::size_t>(out.taps), 0.0f);
  out.clamp = filter.clampRinging;
  if (out.clamp) {
    out.nearLow.resize(entries);
    out.nearHigh.resize(entries);
  }
  std::vector<double> folded;
  for (std::size_t e = 0; e < entries; ++e) {
    const double j = static_cast<double>(begin) + static_cast<double>(e);
    // With step 2, phase 0 and a prefiltered bilinear kernel, j = 0 has centre 0.5 and taps -1 to
    // 2 weighing 0.25, 0.75, 0.75, 0.25; folding gives 1, 0.75, 0.25, and dividing by their sum 2
    // gives 0.5, 0.375, 0.125.
    const double centre = (j + 0.5 - sampling.phase) * sampling.step - 0.5;
    int first = 0;
    int count = 0;
    EntryWeights(centre, scale, filter, sampling.sourceSize, folded, first, count);
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
      sum += folded[static_cast<std::size_t>(k)];
    }
    float* weights = out.weights.data() + e * static_cast<std::size_t>(out.taps);
    for (int k = 0; k < count; ++k) {
      weights[k] = static_cast<float>(folded[static_cast<std::size_t>(k)] / sum);
    }
    out.first[e] = first;
    out.count[e] = count;
    if (out.clamp) {
      const double low = std::floor(centre);
      // Clamped while still a double, so the cast to int stays in range; beyond an edge both
      // neighbours become the edge pixel.
      out.nearLow[e] = static_cast<int>(std::clamp(low, 0.0, sampling.sourceSize - 1.0));
      out.nearHigh[e] = static_cast<int>(std::clamp(low + 1.0, 0.0, sampling.sourceSize - 1.0));
    }
  }
  return out;
}

}  // namespace visage::raster
