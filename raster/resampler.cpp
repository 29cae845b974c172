#include "raster/resampler.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/parallel_stripes.h"
#include "raster/resample_job.h"

namespace visage::raster {
namespace resample {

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

std::vector<v_float32x4> SplatWeights(const AxisWeights& columns, int x0, int x1) {
  const auto taps = static_cast<std::size_t>(columns.taps);
  std::vector<v_float32x4> splat(static_cast<std::size_t>(x1 - x0) * taps);
  for (std::size_t i = 0; i < splat.size(); ++i) {
    splat[i] = cv::v_setall_f32(columns.weights[static_cast<std::size_t>(x0) * taps + i]);
  }
  return splat;
}

}  // namespace resample

namespace {

using resample::Between;
using resample::ColumnRun;
using resample::ColumnTaps;
using resample::Job;
using resample::v_float32x4;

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

// The source rows one output row sums, read straight from the plane: each
// tap converts its pixels again.
template <bool kStraight>
struct PlaneRows {
  const std::uint8_t* first;  // the entry's first row
  std::size_t stride;
  const std::uint8_t* nearLow;
  const std::uint8_t* nearHigh;
  int width;

  [[gnu::always_inline]] Quad At(const std::uint8_t* row, int x) const {
    return LoadQuad<kStraight>(row + static_cast<std::size_t>(x) * 4, std::min(4, width - x));
  }
  [[gnu::always_inline]] Quad Tap(int k, int x) const {
    return At(first + stride * static_cast<std::size_t>(k), x);
  }
  [[gnu::always_inline]] Quad Low(int x) const { return At(nearLow, x); }
  [[gnu::always_inline]] Quad High(int x) const { return At(nearHigh, x); }
};

// The same rows as converted once into floats (see ConvertedRows).
struct FloatRows {
  const float* const* taps;  // per tap, the row's floats for source column `low`
  const float* nearLow;
  const float* nearHigh;
  int low;

  [[gnu::always_inline]] static Quad At(const float* row, std::size_t offset) {
    const float* p = row + offset;
    return {cv::v_load(p), cv::v_load(p + 4), cv::v_load(p + 8), cv::v_load(p + 12)};
  }
  [[gnu::always_inline]] std::size_t Offset(int x) const {
    return static_cast<std::size_t>(x - low) * 4;
  }
  [[gnu::always_inline]] Quad Tap(int k, int x) const { return At(taps[k], Offset(x)); }
  [[gnu::always_inline]] Quad Low(int x) const { return At(nearLow, Offset(x)); }
  [[gnu::always_inline]] Quad High(int x) const { return At(nearHigh, Offset(x)); }
};

// Vertical pass of one output row over the source columns the row needs,
// four pixels at a time. Pixels past a run but in the row are read and left
// unused: a reduction without prefilter reads runs of two columns, and
// copying every such pair into a padded block would cost more than the sums.
template <typename Rows>
void VerticalPass(const Job& job, int rowEntry, const Rows& source, float* acc) {
  const AxisWeights& rows = *job.rows;
  const int count = rows.count[rowEntry];
  const float* weights = rows.WeightsOf(rowEntry);
  for (const ColumnRun& run : job.runs) {
    for (int x = run.begin; x < run.end; x += 4) {
      const int n = std::min(4, run.end - x);
      Quad sum{cv::v_setzero_f32(), cv::v_setzero_f32(), cv::v_setzero_f32(), cv::v_setzero_f32()};
      for (int k = 0; k < count; ++k) {
        const Quad q = source.Tap(k, x);
        const v_float32x4 w = cv::v_setall_f32(weights[k]);
        sum = {cv::v_muladd(q.p0, w, sum.p0), cv::v_muladd(q.p1, w, sum.p1),
               cv::v_muladd(q.p2, w, sum.p2), cv::v_muladd(q.p3, w, sum.p3)};
      }
      if (rows.clamp) {
        const Quad a = source.Low(x);
        const Quad b = source.High(x);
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

// The rows output row `rowEntry` reads, from its first tap's to its last or
// to the rows it is clamped between.
struct RowSpan {
  int low;
  int high;  // past the last
};

RowSpan RowsRead(const AxisWeights& rows, int rowEntry) {
  RowSpan span{rows.first[rowEntry], rows.first[rowEntry] + rows.count[rowEntry]};
  if (rows.clamp) {
    span.low = std::min(span.low, rows.nearLow[rowEntry]);
    span.high = std::max(span.high, rows.nearHigh[rowEntry] + 1);
  }
  return span;
}

// Source rows converted to floats (premultiplied when the plane is straight)
// once, over the columns the job reads, and kept in a ring while the next
// output rows still sum them: a reduction by s with a prefilter reads each
// row about four times, and converting is most of a tap's work. A row's
// floats are exactly what converting it at each tap would give.
class ConvertedRows {
 public:
  // False when rows are read too few times each to repay converting them
  // (a reduction without prefilter skips rows), or when the ring would take
  // more memory than is worth holding; the rows are then read from the plane.
  bool Prepare(const Job& job, int y0, int y1) {
    int slots = 1;
    long long reads = 0;
    RowSpan all{job.rows->first[y0], 0};
    for (int y = y0; y < y1; ++y) {
      const RowSpan span = RowsRead(*job.rows, y);
      slots = std::max(slots, span.high - span.low);
      reads += job.rows->count[y];
      all = {std::min(all.low, span.low), std::max(all.high, span.high)};
    }
    if (reads < 2LL * (all.high - all.low)) return false;
    m_rowFloats = static_cast<std::size_t>(job.runs.back().end - job.low + 3) * 4;
    if (m_rowFloats * static_cast<std::size_t>(slots) * sizeof(float) > kMaxBytes) return false;
    m_slots = slots;
    m_floats.resize(m_rowFloats * static_cast<std::size_t>(slots));
    m_tags.assign(static_cast<std::size_t>(slots), -1);
    return true;
  }

  template <bool kStraight>
  const float* Row(const Job& job, int y) {
    const auto slot = static_cast<std::size_t>(y % m_slots);
    float* floats = m_floats.data() + slot * m_rowFloats;
    if (m_tags[slot] == y) return floats;
    m_tags[slot] = y;
    const SourcePlane& src = *job.source;
    const std::uint8_t* row = src.pixels + src.stride * static_cast<std::size_t>(y);
    for (const ColumnRun& run : job.runs) {
      for (int x = run.begin; x < run.end; x += 4) {
        const Quad q =
            LoadQuad<kStraight>(row + static_cast<std::size_t>(x) * 4, std::min(4, src.width - x));
        float* out = floats + static_cast<std::size_t>(x - job.low) * 4;
        cv::v_store(out, q.p0);
        cv::v_store(out + 4, q.p1);
        cv::v_store(out + 8, q.p2);
        cv::v_store(out + 12, q.p3);
      }
    }
    return floats;
  }

 private:
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
  std::vector<float> m_floats;
  std::vector<int> m_tags;  // the row each slot holds, -1 for none
  std::size_t m_rowFloats = 0;
  int m_slots = 1;
};

template <bool kStraight>
void VerticalPassConverted(const Job& job, int rowEntry, ConvertedRows& converted, float* acc) {
  const AxisWeights& rows = *job.rows;
  thread_local std::vector<const float*> taps;
  const int first = rows.first[rowEntry];
  taps.resize(static_cast<std::size_t>(rows.count[rowEntry]));
  for (int k = 0; k < rows.count[rowEntry]; ++k) {
    taps[static_cast<std::size_t>(k)] = converted.Row<kStraight>(job, first + k);
  }
  FloatRows source{taps.data(), nullptr, nullptr, job.low};
  if (rows.clamp) {
    source.nearLow = converted.Row<kStraight>(job, rows.nearLow[rowEntry]);
    source.nearHigh = converted.Row<kStraight>(job, rows.nearHigh[rowEntry]);
  }
  VerticalPass(job, rowEntry, source, acc);
}

template <bool kStraight>
void VerticalPassFromPlane(const Job& job, int rowEntry, float* acc) {
  const SourcePlane& src = *job.source;
  const AxisWeights& rows = *job.rows;
  const auto rowAt = [&](int y) { return src.pixels + src.stride * static_cast<std::size_t>(y); };
  PlaneRows<kStraight> source{rowAt(rows.first[rowEntry]), src.stride, nullptr, nullptr, src.width};
  if (rows.clamp) {
    source.nearLow = rowAt(rows.nearLow[rowEntry]);
    source.nearHigh = rowAt(rows.nearHigh[rowEntry]);
  }
  VerticalPass(job, rowEntry, source, acc);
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

// Horizontal pass of one output row from the vertical sums, four pixels to a
// store.
void HorizontalPass(const Job& job, const float* acc, std::uint8_t* out) {
  const ColumnTaps taps(job, acc);
  const bool opaque = job.source->opaque;
  // The rounded values lie in 0..255 already, so the saturating packs of
  // signed words (one instruction each) narrow them unchanged.
  int e = job.x0;
  for (; e + 4 <= job.x1; e += 4, out += 16) {
    const cv::v_int16x8 low =
        cv::v_pack(RoundedPixel(taps.Sum(e), opaque), RoundedPixel(taps.Sum(e + 1), opaque));
    const cv::v_int16x8 high =
        cv::v_pack(RoundedPixel(taps.Sum(e + 2), opaque), RoundedPixel(taps.Sum(e + 3), opaque));
    cv::v_store(out, cv::v_pack_u(low, high));
  }
  for (; e < job.x1; ++e, out += 4) {
    const cv::v_int32x4 rounded = RoundedPixel(taps.Sum(e), opaque);
    const cv::v_int16x8 words = cv::v_pack(rounded, rounded);
    alignas(16) std::uint8_t bytes[16];
    cv::v_store(bytes, cv::v_pack_u(words, words));
    std::memcpy(out, bytes, 4);
  }
}

template <bool kStraight>
void ResampleRowsOf(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  thread_local std::vector<float> acc;
  thread_local ConvertedRows converted;
  const int high = job.runs.back().end;
  acc.resize(static_cast<std::size_t>(high - job.low) * 4);
  const bool convertOnce = converted.Prepare(job, y0, y1);
  for (int y = y0; y < y1; ++y) {
    if (convertOnce) {
      VerticalPassConverted<kStraight>(job, y, converted, acc.data());
    } else {
      VerticalPassFromPlane<kStraight>(job, y, acc.data());
    }
    HorizontalPass(job, acc.data(), out + outStride * static_cast<std::size_t>(y - y0));
  }
}

void ResampleRows(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  if (job.source->gray) {
    resample::ResampleGrayRows(job, y0, y1, out, outStride);
  } else if (job.source->straightAlpha) {
    ResampleRowsOf<true>(job, y0, y1, out, outStride);
  } else {
    ResampleRowsOf<false>(job, y0, y1, out, outStride);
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
  Job job{&source,
          &columns,
          &rows,
          x0,
          x1,
          0,
          resample::ColumnRuns(columns, x0, x1),
          resample::SplatWeights(columns, x0, x1)};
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
