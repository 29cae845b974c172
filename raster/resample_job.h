#pragma once

// What the colour and the gray resamplers share: a job's columns, the padded
// read of a row's last pixels, clamping, and the choice of AVX2. Only the
// resamplers and the pyramid include this.

#include <immintrin.h>
#include <opencv2/core/hal/intrin.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/filter_weights.h"
#include "raster/resampler.h"

namespace visage::raster::resample {

using cv::v_float32x4;

// A run of source columns read by consecutive output columns.
struct ColumnRun {
  int begin;
  int end;
};

struct Job {
  const SourcePlane* source;
  const AxisWeights* columns;
  const AxisWeights* rows;
  int x0;
  int x1;
  int low;  // first source column any output column reads
  std::vector<ColumnRun> runs;
  // Gray jobs only: the column weights of entries [x0, x1), each set in all
  // four lanes, `columns->taps` per entry as in `columns`.
  std::vector<v_float32x4> columnWeights;
};

// The `n` pixels at `p` that a row still has, as a block of kBytes / 4:
// `p` itself when the row has them all, else a copy in `buffer` padded with
// zeros, so every pixel meets the same arithmetic wherever it falls.
template <std::size_t kBytes>
[[gnu::always_inline]] inline const std::uint8_t* PaddedPixels(const std::uint8_t* p, int n,
                                                               std::uint8_t (&buffer)[kBytes]) {
  if (static_cast<std::size_t>(n) * 4 >= kBytes) return p;
  std::memset(buffer, 0, kBytes);
  std::memcpy(buffer, p, static_cast<std::size_t>(n) * 4);
  return buffer;
}

[[gnu::always_inline]] inline v_float32x4 Between(v_float32x4 v, v_float32x4 a, v_float32x4 b) {
  return cv::v_min(cv::v_max(v, cv::v_min(a, b)), cv::v_max(a, b));
}

// Between with AVX2, eight lanes, the same operands in the same order.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 Between256(__m256 v, __m256 a, __m256 b) {
  return _mm256_min_ps(_mm256_max_ps(v, _mm256_min_ps(a, b)), _mm256_max_ps(a, b));
}

// The source columns output columns [x0, x1) read, as sorted disjoint runs:
// a reduction without prefilter reads only a few columns in each stretch.
std::vector<ColumnRun> ColumnRuns(const AxisWeights& columns, int x0, int x1);

// The weights of entries [x0, x1), each set in all four lanes.
std::vector<v_float32x4> SplatWeights(const AxisWeights& columns, int x0, int x1);

// The horizontal taps of one output column over the gray resampler's turned
// sums: one lane for each of four rows.
struct ColumnTaps {
  const int* first;
  const int* count;
  const v_float32x4* weights;  // of entry x0
  std::size_t taps;
  int x0;
  const int* nearLow;
  const int* nearHigh;
  bool clamp;
  // The vertical sums, four floats per source column: one for each row.
  const float* acc;

  explicit ColumnTaps(const Job& job, const float* sums)
      : first(job.columns->first.data()),
        count(job.columns->count.data()),
        weights(job.columnWeights.data()),
        taps(static_cast<std::size_t>(job.columns->taps)),
        x0(job.x0),
        nearLow(job.columns->nearLow.data()),
        nearHigh(job.columns->nearHigh.data()),
        clamp(job.columns->clamp),
        acc(sums - static_cast<std::ptrdiff_t>(job.low) * 4) {}

  [[gnu::always_inline]] v_float32x4 Sum(int e) const {
    const v_float32x4* w = weights + static_cast<std::size_t>(e - x0) * taps;
    const float* base = acc + static_cast<std::ptrdiff_t>(first[e]) * 4;
    v_float32x4 sum = cv::v_setzero_f32();
    for (int k = 0; k < count[e]; ++k) {
      sum = cv::v_muladd(cv::v_load(base + static_cast<std::size_t>(k) * 4), w[k], sum);
    }
    if (clamp) {
      sum = Between(sum, cv::v_load(acc + static_cast<std::ptrdiff_t>(nearLow[e]) * 4),
                    cv::v_load(acc + static_cast<std::ptrdiff_t>(nearHigh[e]) * 4));
    }
    return sum;
  }
};

// Whether the AVX2 passes may run: the processor has AVX2 and no test said
// otherwise.
bool UseAvx2();

// Rows [y0, y1) of a job whose plane is gray, into `out` as ResampleRect
// writes them.
void ResampleGrayRows(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride);

}  // namespace visage::raster::resample
