#include "raster/resampler.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/parallel_stripes.h"

namespace visage::raster {
namespace {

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
};

struct Quad {
  v_float32x4 p0, p1, p2, p3;
};

// Colour times alpha / 255, alpha kept; the factors come from the pixel's own
// alpha lane, so no value leaves the vector registers.
template <bool kStraight>
[[gnu::always_inline]] inline v_float32x4 Premultiplied(v_float32x4 v) {
  if (!kStraight) {
    return v;
  }
  const v_float32x4 alphaLane = v_float32x4(0.0f, 0.0f, 0.0f, 1.0f) == cv::v_setall_f32(1.0f);
  const v_float32x4 a = cv::v_broadcast_element<3>(v) * cv::v_setall_f32(1.0f / 255.0f);
  return v * cv::v_select(alphaLane, cv::v_setall_f32(1.0f), a);
}

// Four pixels from `p` as floats, premultiplied when `kStraight`; `n` < 4
// pixels go through a padded copy, so every pixel meets the same arithmetic
// wherever it falls. Pixels of an in-memory BMP start 54 bytes in: nothing
// here assumes alignment.
template <bool kStraight>
[[gnu::always_inline]] inline Quad LoadQuad(const std::uint8_t* p, int n) {
  alignas(16) std::uint8_t padded[16];
  if (n < 4) {
    std::memset(padded, 0, sizeof padded);
    std::memcpy(padded, p, static_cast<std::size_t>(n) * 4);
    p = padded;
  }
  cv::v_uint16x8 low;
  cv::v_uint16x8 high;
  cv::v_expand(cv::v_load(p), low, high);
  cv::v_uint32x4 w0, w1, w2, w3;
  cv::v_expand(low, w0, w1);
  cv::v_expand(high, w2, w3);
  const auto f = [](cv::v_uint32x4 w) { return cv::v_cvt_f32(cv::v_reinterpret_as_s32(w)); };
  return {Premultiplied<kStraight>(f(w0)), Premultiplied<kStraight>(f(w1)),
          Premultiplied<kStraight>(f(w2)), Premultiplied<kStraight>(f(w3))};
}

[[gnu::always_inline]] inline v_float32x4 Between(v_float32x4 v, v_float32x4 a, v_float32x4 b) {
  return cv::v_min(cv::v_max(v, cv::v_min(a, b)), cv::v_max(a, b));
}

// The source columns the output columns read, as sorted disjoint runs: a
// reduction without prefilter reads only a few columns in each stretch.
std::vector<ColumnRun> ColumnRuns(const AxisWeights& columns, int x0, int x1) {
  std::vector<ColumnRun> reads;
  for (int e = x0; e < x1; ++e) {
    int begin = columns.first[e];
    int end = begin + columns.count[e];
    if (columns.clamp) {
      begin = std::min(begin, columns.nearLow[e]);
      end = std::max(end, columns.nearHigh[e] + 1);
    }
    reads.push_back({begin, end});
  }
  // Dropped zero taps can make neighbours start out of order.
  std::sort(reads.begin(), reads.end(),
            [](const ColumnRun& a, const ColumnRun& b) { return a.begin < b.begin; });
  std::vector<ColumnRun> runs;
  for (const ColumnRun& read : reads) {
    if (!runs.empty() && read.begin <= runs.back().end) {
      runs.back().end = std::max(runs.back().end, read.end);
    } else {
      runs.push_back(read);
    }
  }
  return runs;
}

// Vertical pass of one output row over the source columns the row needs,
// four pixels at a time.
template <bool kStraight>
void VerticalPass(const Job& job, int rowEntry, float* acc) {
  const SourcePlane& src = *job.source;
  const AxisWeights& rows = *job.rows;
  const int count = rows.count[rowEntry];
  const float* weights = rows.WeightsOf(rowEntry);
  const auto rowAt = [&](int y) { return src.pixels + src.stride * static_cast<std::size_t>(y); };
  const std::uint8_t* first = rowAt(rows.first[rowEntry]);
  for (const ColumnRun& run : job.runs) {
    for (int x = run.begin; x < run.end; x += 4) {
      const int n = std::min(4, run.end - x);
      // Pixels past the run but in the row are read and left unused: a
      // reduction without prefilter reads runs of two columns, and copying
      // every such pair into a padded block would cost more than the sums.
      const int loaded = std::min(4, src.width - x);
      const std::size_t offset = static_cast<std::size_t>(x) * 4;
      Quad sum{cv::v_setzero_f32(), cv::v_setzero_f32(), cv::v_setzero_f32(), cv::v_setzero_f32()};
      const std::uint8_t* p = first + offset;
      for (int k = 0; k < count; ++k, p += src.stride) {
        const Quad q = LoadQuad<kStraight>(p, loaded);
        const v_float32x4 w = cv::v_setall_f32(weights[k]);
        sum = {cv::v_muladd(q.p0, w, sum.p0), cv::v_muladd(q.p1, w, sum.p1),
               cv::v_muladd(q.p2, w, sum.p2), cv::v_muladd(q.p3, w, sum.p3)};
      }
      if (rows.clamp) {
        const Quad a = LoadQuad<kStraight>(rowAt(rows.nearLow[rowEntry]) + offset, loaded);
        const Quad b = LoadQuad<kStraight>(rowAt(rows.nearHigh[rowEntry]) + offset, loaded);
        sum = {Between(sum.p0, a.p0, b.p0), Between(sum.p1, a.p1, b.p1),
               Between(sum.p2, a.p2, b.p2), Between(sum.p3, a.p3, b.p3)};
      }
      float* out = acc + static_cast<std::size_t>(x - job.low) * 4;
      cv::v_store(out, sum.p0);
      if (n > 1) cv::v_store(out + 4, sum.p1);
      if (n > 2) cv::v_store(out + 8, sum.p2);
      if (n > 3) cv::v_store(out + 12, sum.p3);
    }
  }
}

// Limits to bytes; a premultiplied colour never exceeds its alpha, whatever
// the kernel's lobes did, and an opaque picture's alpha is 255. Rounded half up.
[[gnu::always_inline]] inline cv::v_int32x4 RoundedPixel(v_float32x4 v, bool opaque) {
  v = cv::v_min(cv::v_max(v, cv::v_setzero_f32()), cv::v_setall_f32(255.0f));
  if (opaque) {
    v = cv::v_select(v_float32x4(0.0f, 0.0f, 0.0f, 1.0f) == cv::v_setall_f32(1.0f),
                     cv::v_setall_f32(255.0f), v);
  } else {
    v = cv::v_min(v, cv::v_broadcast_element<3>(v));
  }
  return cv::v_trunc(v + cv::v_setall_f32(0.5f));
}

// The horizontal taps of one output column over the vertical sums.
struct ColumnTaps {
  const int* first;
  const int* count;
  const float* weights;
  std::size_t taps;
  const int* nearLow;
  const int* nearHigh;
  bool clamp;
  const float* acc;  // the sums, indexed by source column

  explicit ColumnTaps(const Job& job, const float* sums)
      : first(job.columns->first.data()),
        count(job.columns->count.data()),
        weights(job.columns->weights.data()),
        taps(static_cast<std::size_t>(job.columns->taps)),
        nearLow(job.columns->nearLow.data()),
        nearHigh(job.columns->nearHigh.data()),
        clamp(job.columns->clamp),
        acc(sums - static_cast<std::ptrdiff_t>(job.low) * 4) {}

  [[gnu::always_inline]] v_float32x4 Sum(int e) const {
    const float* w = weights + static_cast<std::size_t>(e) * taps;
    const float* base = acc + static_cast<std::ptrdiff_t>(first[e]) * 4;
    v_float32x4 sum = cv::v_setzero_f32();
    for (int k = 0; k < count[e]; ++k) {
      sum = cv::v_muladd(cv::v_load(base + static_cast<std::size_t>(k) * 4), cv::v_setall_f32(w[k]),
                         sum);
    }
    if (clamp) {
      sum = Between(sum, cv::v_load(acc + static_cast<std::ptrdiff_t>(nearLow[e]) * 4),
                    cv::v_load(acc + static_cast<std::ptrdiff_t>(nearHigh[e]) * 4));
    }
    return sum;
  }
};

// Horizontal pass of one output row from the vertical sums, four pixels to a
// store.
void HorizontalPass(const Job& job, const float* acc, std::uint8_t* out) {
  const ColumnTaps taps(job, acc);
  const bool opaque = job.source->opaque;
  int e = job.x0;
  for (; e + 4 <= job.x1; e += 4, out += 16) {
    const cv::v_uint16x8 low =
        cv::v_pack_u(RoundedPixel(taps.Sum(e), opaque), RoundedPixel(taps.Sum(e + 1), opaque));
    const cv::v_uint16x8 high =
        cv::v_pack_u(RoundedPixel(taps.Sum(e + 2), opaque), RoundedPixel(taps.Sum(e + 3), opaque));
    cv::v_store(out, cv::v_pack(low, high));
  }
  for (; e < job.x1; ++e, out += 4) {
    const cv::v_int32x4 rounded = RoundedPixel(taps.Sum(e), opaque);
    const cv::v_uint16x8 words = cv::v_pack_u(rounded, rounded);
    alignas(16) std::uint8_t bytes[16];
    cv::v_store(bytes, cv::v_pack(words, words));
    std::memcpy(out, bytes, 4);
  }
}

void ResampleRows(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  thread_local std::vector<float> acc;
  const int high = job.runs.back().end;
  acc.resize(static_cast<std::size_t>(high - job.low) * 4);
  for (int y = y0; y < y1; ++y) {
    if (job.source->straightAlpha) {
      VerticalPass<true>(job, y, acc.data());
    } else {
      VerticalPass<false>(job, y, acc.data());
    }
    HorizontalPass(job, acc.data(), out + outStride * static_cast<std::size_t>(y - y0));
  }
}

constexpr int kParallelPixels = 16384;
constexpr int kStripes = 8;  // a few per core, so a core held up elsewhere delays little

}  // namespace

void ResampleRect(const SourcePlane& source, const AxisWeights& columns, const AxisWeights& rows,
                  int x0, int x1, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  if (x1 <= x0 || y1 <= y0) {
    return;
  }
  Job job{&source, &columns, &rows, x0, x1, 0, ColumnRuns(columns, x0, x1)};
  job.low = job.runs.front().begin;
  const int height = y1 - y0;
  if (static_cast<long long>(x1 - x0) * height < kParallelPixels) {
    ResampleRows(job, y0, y1, out, outStride);
    return;
  }
  const int stripes = std::min(kStripes, height);
  RunStripes(stripes, [&](int stripe) {
    const int begin = y0 + static_cast<int>(static_cast<long long>(height) * stripe / stripes);
    const int end = y0 + static_cast<int>(static_cast<long long>(height) * (stripe + 1) / stripes);
    ResampleRows(job, begin, end, out + outStride * static_cast<std::size_t>(begin - y0),
                 outStride);
  });
}

}  // namespace visage::raster
