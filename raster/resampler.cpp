#include "raster/resampler.h"

#include <opencv2/core/hal/intrin.hpp>

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "imaging/cpu_features.h"
#include "imaging/thread_scratch.h"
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

namespace {
std::atomic<bool> g_withoutAvx2{false};
}  // namespace

bool UseAvx2() { return HasAvx2() && !g_withoutAvx2.load(std::memory_order_relaxed); }

}  // namespace resample

namespace {

using resample::Between;
using resample::Between256;
using resample::ColumnRun;
using resample::Job;
using resample::UseAvx2;
using resample::v_float32x4;

constexpr std::size_t kPairFloats = 8;  // a pixel of each of two rows, in the vertical sums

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
  p = resample::PaddedPixels(p, n, padded);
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
// four pixels at a time, into its half of the pair sums (HorizontalPairPass). Pixels past a run but
// in the row are read and left unused: a reduction without prefilter reads runs of two columns, and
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
      float* out = acc + static_cast<std::size_t>(x - job.low) * kPairFloats;
      cv::v_store(out, sum.p0);
      if (n > 1) cv::v_store(out + kPairFloats, sum.p1);
      if (n > 2) cv::v_store(out + 2 * kPairFloats, sum.p2);
      if (n > 3) cv::v_store(out + 3 * kPairFloats, sum.p3);
    }
  }
}

// The vertical pass again for processors with AVX2: two pixels to a register,
// so a tap takes half the multiplies and adds, and a conversion of two pixels
// from bytes two instructions. Each lane meets the arithmetic the four-lane
// pass gives it (multiplies and adds, never fused; the same minimum and
// maximum operands), so the sums are the same.
struct Quad256 {
  __m256 low;   // pixels 0 and 1
  __m256 high;  // pixels 2 and 3
};

template <bool kStraight>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 Premultiplied256(__m256 v) {
  if (!kStraight) return v;
  const __m256 alpha = _mm256_mul_ps(_mm256_permute_ps(v, 0xFF), _mm256_set1_ps(1.0f / 255.0f));
  return _mm256_mul_ps(v, _mm256_blend_ps(alpha, _mm256_set1_ps(1.0f), 0x88));
}

// Two pixels from bytes to floats.
template <bool kStraight>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 ConvertTwo256(const std::uint8_t* p) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return Premultiplied256<kStraight>(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
}

template <bool kStraight>
[[gnu::target("avx2"), gnu::always_inline]] inline Quad256 LoadQuad256(const std::uint8_t* p,
                                                                       int n) {
  alignas(16) std::uint8_t padded[16];
  p = resample::PaddedPixels(p, n, padded);
  return {ConvertTwo256<kStraight>(p), ConvertTwo256<kStraight>(p + 8)};
}

// Two pixels, as the first half of LoadQuad256: `n` < 2 through a padded copy.
template <bool kStraight>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 LoadPair256(const std::uint8_t* p,
                                                                      int n) {
  alignas(8) std::uint8_t padded[8];
  p = resample::PaddedPixels(p, n, padded);
  return ConvertTwo256<kStraight>(p);
}

// The rows of one output row for VerticalPass256: the row of each tap and
// the two it is clamped between, and four or two pixels of a row as floats.
template <bool kStraight>
struct PlaneLoader256 {
  const PlaneRows<kStraight>& rows;
  const std::uint8_t* TapRow(int k) const {
    return rows.first + rows.stride * static_cast<std::size_t>(k);
  }
  const std::uint8_t* LowRow() const { return rows.nearLow; }
  const std::uint8_t* HighRow() const { return rows.nearHigh; }
  [[gnu::target("avx2"), gnu::always_inline]] Quad256 Quad(const std::uint8_t* row, int x) const {
    return LoadQuad256<kStraight>(row + static_cast<std::size_t>(x) * 4,
                                  std::min(4, rows.width - x));
  }
  [[gnu::target("avx2"), gnu::always_inline]] __m256 Pair(const std::uint8_t* row, int x) const {
    return LoadPair256<kStraight>(row + static_cast<std::size_t>(x) * 4,
                                  std::min(2, rows.width - x));
  }
};

struct FloatLoader256 {
  const FloatRows& rows;
  const float* TapRow(int k) const { return rows.taps[k]; }
  const float* LowRow() const { return rows.nearLow; }
  const float* HighRow() const { return rows.nearHigh; }
  [[gnu::target("avx2"), gnu::always_inline]] Quad256 Quad(const float* row, int x) const {
    const float* p = row + rows.Offset(x);
    return {_mm256_loadu_ps(p), _mm256_loadu_ps(p + 8)};
  }
  [[gnu::target("avx2"), gnu::always_inline]] __m256 Pair(const float* row, int x) const {
    return _mm256_loadu_ps(row + rows.Offset(x));
  }
};

template <typename Loader>
[[gnu::target("avx2")]] void VerticalPass256(const Job& job, int rowEntry, const Loader& source,
                                             float* acc) {
  const AxisWeights& rows = *job.rows;
  const int count = rows.count[rowEntry];
  const float* weights = rows.WeightsOf(rowEntry);
  for (const ColumnRun& run : job.runs) {
    for (int x = run.begin; x < run.end; x += 4) {
      const int n = std::min(4, run.end - x);
      float* out = acc + static_cast<std::size_t>(x - job.low) * kPairFloats;
      if (n <= 2) {
        // A run of one or two columns (a reduction without prefilter reads
        // such runs): half the work.
        __m256 pair = _mm256_setzero_ps();
        for (int k = 0; k < count; ++k) {
          pair = _mm256_add_ps(
              _mm256_mul_ps(source.Pair(source.TapRow(k), x), _mm256_set1_ps(weights[k])), pair);
        }
        if (rows.clamp) {
          pair =
              Between256(pair, source.Pair(source.LowRow(), x), source.Pair(source.HighRow(), x));
        }
        _mm_storeu_ps(out, _mm256_castps256_ps128(pair));
        if (n > 1) _mm_storeu_ps(out + kPairFloats, _mm256_extractf128_ps(pair, 1));
        continue;
      }
      __m256 low = _mm256_setzero_ps();
      __m256 high = _mm256_setzero_ps();
      for (int k = 0; k < count; ++k) {
        const Quad256 q = source.Quad(source.TapRow(k), x);
        const __m256 w = _mm256_set1_ps(weights[k]);
        low = _mm256_add_ps(_mm256_mul_ps(q.low, w), low);
        high = _mm256_add_ps(_mm256_mul_ps(q.high, w), high);
      }
      if (rows.clamp) {
        const Quad256 a = source.Quad(source.LowRow(), x);
        const Quad256 b = source.Quad(source.HighRow(), x);
        low = Between256(low, a.low, b.low);
        high = Between256(high, a.high, b.high);
      }
      _mm_storeu_ps(out, _mm256_castps256_ps128(low));
      if (n > 1) _mm_storeu_ps(out + kPairFloats, _mm256_extractf128_ps(low, 1));
      if (n > 2) _mm_storeu_ps(out + 2 * kPairFloats, _mm256_castps256_ps128(high));
      if (n > 3) _mm_storeu_ps(out + 3 * kPairFloats, _mm256_extractf128_ps(high, 1));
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
  struct Site;
  std::vector<const float*>& taps = ThreadScratch<std::vector<const float*>, Site>();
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
  if (UseAvx2()) {
    VerticalPass256(job, rowEntry, FloatLoader256{source}, acc);
  } else {
    VerticalPass(job, rowEntry, source, acc);
  }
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
  if (UseAvx2()) {
    VerticalPass256(job, rowEntry, PlaneLoader256<kStraight>{source}, acc);
  } else {
    VerticalPass(job, rowEntry, source, acc);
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

// Horizontal pass of two output rows at once. The vertical sums of the two
// rows lie side by side, a pixel of each in eight floats, so each tap is one
// multiply and one add of eight lanes for both rows: two instructions with
// AVX2, four without. Each lane meets the arithmetic a pass over one row
// gives it (no fused multiply-add is allowed here), so the pixels are the
// same either way.
//
// The eight-float helpers are inlined into their callers and never cross a
// call, so the ABI note about passing AVX vectors does not apply to them.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Float8 __attribute__((vector_size(32)));
typedef float Float4 __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Float8 Load8(const float* p) {
  Float8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// As minps and maxps: the second operand unless the first is strictly
// smaller (larger).
[[gnu::always_inline]] inline Float8 Min8(Float8 a, Float8 b) { return a < b ? a : b; }
[[gnu::always_inline]] inline Float8 Max8(Float8 a, Float8 b) { return a > b ? a : b; }

[[gnu::always_inline]] inline Float8 Between8(Float8 v, Float8 a, Float8 b) {
  return Min8(Max8(v, Min8(a, b)), Max8(a, b));
}

// The two rows' sums of output column `e`.
[[gnu::always_inline]] inline Float8 PairSum(const Job& job, const float* acc, int e) {
  const AxisWeights& columns = *job.columns;
  const float* w = columns.WeightsOf(e);
  const float* base = acc + static_cast<std::ptrdiff_t>(columns.first[e]) * kPairFloats;
  Float8 sum = {};
  for (int k = 0; k < columns.count[e]; ++k) {
    sum = Load8(base + static_cast<std::size_t>(k) * kPairFloats) * w[k] + sum;
  }
  if (columns.clamp) {
    sum = Between8(sum, Load8(acc + static_cast<std::ptrdiff_t>(columns.nearLow[e]) * kPairFloats),
                   Load8(acc + static_cast<std::ptrdiff_t>(columns.nearHigh[e]) * kPairFloats));
  }
  return sum;
}

struct PairPixels {
  cv::v_int32x4 first, second;
};

[[gnu::always_inline]] inline PairPixels RoundedPair(Float8 sum, bool opaque) {
  const Float4 first = __builtin_shufflevector(sum, sum, 0, 1, 2, 3);
  const Float4 second = __builtin_shufflevector(sum, sum, 4, 5, 6, 7);
  return {RoundedPixel(v_float32x4(reinterpret_cast<const __m128&>(first)), opaque),
          RoundedPixel(v_float32x4(reinterpret_cast<const __m128&>(second)), opaque)};
}

// The rounded values lie in 0..255 already, so the saturating packs of signed
// words (one instruction each) narrow them unchanged.
[[gnu::always_inline]] inline cv::v_uint8x16 Pack(cv::v_int32x4 a, cv::v_int32x4 b, cv::v_int32x4 c,
                                                  cv::v_int32x4 d) {
  return cv::v_pack_u(cv::v_pack(a, b), cv::v_pack(c, d));
}

// Rows `first` and `second` (null when there is only one) from the pair sums.
[[gnu::always_inline]] inline void HorizontalPairPassOf(const Job& job, const float* sums,
                                                        std::uint8_t* first, std::uint8_t* second) {
  const float* acc = sums - static_cast<std::ptrdiff_t>(job.low) * kPairFloats;
  const bool opaque = job.source->opaque;
  int e = job.x0;
  for (; e + 4 <= job.x1; e += 4, first += 16) {
    const PairPixels p0 = RoundedPair(PairSum(job, acc, e), opaque);
    const PairPixels p1 = RoundedPair(PairSum(job, acc, e + 1), opaque);
    const PairPixels p2 = RoundedPair(PairSum(job, acc, e + 2), opaque);
    const PairPixels p3 = RoundedPair(PairSum(job, acc, e + 3), opaque);
    cv::v_store(first, Pack(p0.first, p1.first, p2.first, p3.first));
    if (second != nullptr) {
      cv::v_store(second, Pack(p0.second, p1.second, p2.second, p3.second));
      second += 16;
    }
  }
  for (; e < job.x1; ++e, first += 4) {
    const PairPixels p = RoundedPair(PairSum(job, acc, e), opaque);
    alignas(16) std::uint8_t bytes[16];
    cv::v_store(bytes, Pack(p.first, p.second, p.first, p.second));
    std::memcpy(first, bytes, 4);
    if (second != nullptr) {
      std::memcpy(second, bytes + 4, 4);
      second += 4;
    }
  }
}

[[gnu::target("avx2")]] void HorizontalPairPassAvx2(const Job& job, const float* sums,
                                                    std::uint8_t* first, std::uint8_t* second) {
  HorizontalPairPassOf(job, sums, first, second);
}

void HorizontalPairPass(const Job& job, const float* sums, std::uint8_t* first,
                        std::uint8_t* second) {
  if (UseAvx2()) {
    HorizontalPairPassAvx2(job, sums, first, second);
  } else {
    HorizontalPairPassOf(job, sums, first, second);
  }
}

template <bool kStraight>
void VerticalPassOfRow(const Job& job, int y, bool convertOnce, ConvertedRows& converted,
                       float* acc) {
  if (convertOnce) {
    VerticalPassConverted<kStraight>(job, y, converted, acc);
  } else {
    VerticalPassFromPlane<kStraight>(job, y, acc);
  }
}

template <bool kStraight>
void ResampleRowsOf(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  struct Site;
  std::vector<float>& acc = ThreadScratch<std::vector<float>, Site>();
  ConvertedRows& converted = ThreadScratch<ConvertedRows, Site>();
  const int high = job.runs.back().end;
  acc.resize(static_cast<std::size_t>(high - job.low) * kPairFloats);
  const bool convertOnce = converted.Prepare(job, y0, y1);
  for (int y = y0; y < y1; y += 2) {
    const bool pair = y + 1 < y1;
    VerticalPassOfRow<kStraight>(job, y, convertOnce, converted, acc.data());
    // A last row without a partner sums itself again in the partner's lanes.
    VerticalPassOfRow<kStraight>(job, pair ? y + 1 : y, convertOnce, converted, acc.data() + 4);
    std::uint8_t* row = out + outStride * static_cast<std::size_t>(y - y0);
    HorizontalPairPass(job, acc.data(), row, pair ? row + outStride : nullptr);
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

void ResampleWithoutAvx2ForTesting(bool without) { resample::g_withoutAvx2.store(without); }

void ResampleRect(const SourcePlane& source, const AxisWeights& columns, const AxisWeights& rows,
                  int x0, int x1, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  if (x1 <= x0 || y1 <= y0) {
    return;
  }
  Job job{&source, &columns, &rows, x0, x1, 0, resample::ColumnRuns(columns, x0, x1), {}};
  if (source.gray) job.columnWeights = resample::SplatWeights(columns, x0, x1);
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
