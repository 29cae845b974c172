#pragma once

#include <cstdint>
#include <vector>

namespace visage::raster {

enum class FilterShape {
  kBilinear,  // triangle of radius 1
  kCubic,     // Catmull-Rom (a = -0.5), radius 2
};

// How one axis is filtered. `prefilter` widens the kernel by the reduction
// factor, so a reduction averages every source pixel instead of skipping
// some. `clampRinging` keeps each result between the two source pixels it
// lies between, so an enlarged edge rises monotonically without the dark and
// light halos of a plain cubic.
struct AxisFilter {
  FilterShape shape = FilterShape::kBilinear;
  bool prefilter = false;
  bool clampRinging = false;
};

// Where scaled index j samples the source plane: at pixel coordinate
// (j + 0.5 - phase) * step - 0.5, pixel k being centred on k.
struct AxisSampling {
  double phase = 0;
  double step = 1;  // source pixels per scaled pixel
  int sourceSize = 0;
};

// The taps of a run of scaled indices [begin, begin + count) on one axis.
// Source pixels beyond the plane repeat its edge pixel; the weights of each
// entry sum to 1, so a flat source stays exactly flat.
struct AxisWeights {
  std::int64_t begin = 0;
  int taps = 0;                // weights stored per entry
  std::vector<int> first;      // first source pixel read, per entry
  std::vector<int> count;      // source pixels read, per entry
  std::vector<float> weights;  // `taps` per entry, the first `count` used
  bool clamp = false;
  std::vector<int> nearLow;  // with clamp: the two source pixels each entry lies between
  std::vector<int> nearHigh;

  int entries() const { return static_cast<int>(first.size()); }
  const float* WeightsOf(int entry) const {
    return weights.data() + static_cast<std::size_t>(entry) * static_cast<std::size_t>(taps);
  }
};

AxisWeights ComputeAxisWeights(const AxisSampling& sampling, const AxisFilter& filter,
                               std::int64_t begin, std::int64_t end);

}  // namespace visage::raster
