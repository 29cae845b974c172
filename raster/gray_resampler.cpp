// Resampling of a gray plane: blue, green and red are equal, so one colour
// lane and, when the plane has alpha, the alpha lane are all that is worked
// out. Each lane goes through exactly the arithmetic the colour resampler
// gives it, so the pixels written are the same; what changes is the layout.
// The vertical pass sums four neighbouring columns of one lane in a vector;
// four output rows are then turned on their side, so that the horizontal pass
// sums one column of four rows in a vector with the colour resampler's taps.
#include <immintrin.h>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/thread_scratch.h"
#include "raster/resample_job.h"

namespace visage::raster::resample {
namespace {

constexpr int kBlockRows = 4;

// Green and alpha of four pixels as floats, green premultiplied when
// `kStraight` as the colour resampler premultiplies each colour lane. Fewer
// than four pixels go through a padded copy, as there.
struct GrayQuad {
  v_float32x4 colour;
  v_float32x4 alpha;
};

template <bool kStraight>
[[gnu::always_inline]] inline GrayQuad LoadGray(const std::uint8_t* p, int n, int grayShift) {
  alignas(16) std::uint8_t padded[16];
  p = PaddedPixels(p, n, padded);
  const cv::v_uint32x4 pixels = cv::v_reinterpret_as_u32(cv::v_load(p));
  const auto toFloat = [](cv::v_uint32x4 w) { return cv::v_cvt_f32(cv::v_reinterpret_as_s32(w)); };
  const v_float32x4 green = toFloat((pixels >> grayShift) & cv::v_setall_u32(0xFF));
  const v_float32x4 alpha = toFloat(pixels >> 24);
  if (!kStraight) {
    return {green, alpha};
  }
  return {green * (alpha * cv::v_setall_f32(1.0f / 255.0f)), alpha};
}

// The row buffers of one block: per lane, the vertical sums of each of the
// block's rows, then the same sums turned on their side.
struct BlockSums {
  std::size_t columns = 0;  // floats per row, a multiple of four
  std::vector<float> rows;  // lane-major: colour rows 0..3, then alpha rows 0..3
  std::vector<float> colour;
  std::vector<float> alpha;

  void Prepare(std::size_t span) {
    columns = (span + 7 + 3) / 4 * 4;  // an eight-pixel store may run seven past the last column
    rows.resize(columns * kBlockRows * 2);
    colour.resize(columns * kBlockRows);
    alpha.resize(columns * kBlockRows);
  }
  float* Row(int lane, int row) {
    return rows.data() + columns * static_cast<std::size_t>(lane * kBlockRows + row);
  }
};

// Vertical pass of one output row: the sums of four columns at a time, for
// the colour lane and, with `kAlpha`, the alpha lane.
template <bool kStraight, bool kAlpha>
void VerticalPass(const Job& job, int rowEntry, float* colour, float* alpha) {
  const SourcePlane& src = *job.source;
  const AxisWeights& rows = *job.rows;
  const int count = rows.count[rowEntry];
  const float* weights = rows.WeightsOf(rowEntry);
  const auto rowAt = [&](int y) { return src.pixels + src.stride * static_cast<std::size_t>(y); };
  const std::uint8_t* first = rowAt(rows.first[rowEntry]);
  const int shift = 8 * src.grayByte;
  for (const ColumnRun& run : job.runs) {
    for (int x = run.begin; x < run.end; x += 4) {
      const int loaded = std::min(4, src.width - x);
      const std::size_t offset = static_cast<std::size_t>(x) * 4;
      v_float32x4 c = cv::v_setzero_f32();
      v_float32x4 a = cv::v_setzero_f32();
      const std::uint8_t* p = first + offset;
      for (int k = 0; k < count; ++k, p += src.stride) {
        const GrayQuad q = LoadGray<kStraight>(p, loaded, shift);
        const v_float32x4 w = cv::v_setall_f32(weights[k]);
        c = cv::v_muladd(q.colour, w, c);
        if (kAlpha) a = cv::v_muladd(q.alpha, w, a);
      }
      if (rows.clamp) {
        const GrayQuad low =
            LoadGray<kStraight>(rowAt(rows.nearLow[rowEntry]) + offset, loaded, shift);
        const GrayQuad high =
            LoadGray<kStraight>(rowAt(rows.nearHigh[rowEntry]) + offset, loaded, shift);
        c = Between(c, low.colour, high.colour);
        if (kAlpha) a = Between(a, low.alpha, high.alpha);
      }
      const auto at = static_cast<std::size_t>(x - job.low);
      cv::v_store(colour + at, c);
      if (kAlpha) cv::v_store(alpha + at, a);
    }
  }
}

// The vertical pass again with AVX2, eight columns to a register; each lane
// meets the same arithmetic as above (multiplies and adds never fused, the
// same minimum and maximum operands), so the sums are the same.
template <bool kStraight>
[[gnu::target("avx2"), gnu::always_inline]] inline void LoadGray256(const std::uint8_t* p, int n,
                                                                    int shift, __m256& colour,
                                                                    __m256& alpha) {
  alignas(32) std::uint8_t padded[32];
  p = PaddedPixels(p, n, padded);
  const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i green =
      _mm256_and_si256(_mm256_srl_epi32(pixels, _mm_cvtsi32_si128(shift)), _mm256_set1_epi32(0xFF));
  colour = _mm256_cvtepi32_ps(green);
  alpha = _mm256_cvtepi32_ps(_mm256_srli_epi32(pixels, 24));
  if (kStraight) {
    colour = _mm256_mul_ps(colour, _mm256_mul_ps(alpha, _mm256_set1_ps(1.0f / 255.0f)));
  }
}

template <bool kStraight, bool kAlpha>
[[gnu::target("avx2")]] void VerticalPass256(const Job& job, int rowEntry, float* colour,
                                             float* alpha) {
  const SourcePlane& src = *job.source;
  const AxisWeights& rows = *job.rows;
  const int count = rows.count[rowEntry];
  const float* weights = rows.WeightsOf(rowEntry);
  const auto rowAt = [&](int y) { return src.pixels + src.stride * static_cast<std::size_t>(y); };
  const std::uint8_t* first = rowAt(rows.first[rowEntry]);
  const int shift = 8 * src.grayByte;
  for (const ColumnRun& run : job.runs) {
    for (int x = run.begin; x < run.end; x += 8) {
      const int loaded = std::min(8, src.width - x);
      const std::size_t offset = static_cast<std::size_t>(x) * 4;
      __m256 c = _mm256_setzero_ps();
      __m256 a = _mm256_setzero_ps();
      const std::uint8_t* p = first + offset;
      for (int k = 0; k < count; ++k, p += src.stride) {
        __m256 qc, qa;
        LoadGray256<kStraight>(p, loaded, shift, qc, qa);
        const __m256 w = _mm256_set1_ps(weights[k]);
        c = _mm256_add_ps(_mm256_mul_ps(qc, w), c);
        if (kAlpha) a = _mm256_add_ps(_mm256_mul_ps(qa, w), a);
      }
      if (rows.clamp) {
        __m256 lowColour, lowAlpha, highColour, highAlpha;
        LoadGray256<kStraight>(rowAt(rows.nearLow[rowEntry]) + offset, loaded, shift, lowColour,
                               lowAlpha);
        LoadGray256<kStraight>(rowAt(rows.nearHigh[rowEntry]) + offset, loaded, shift, highColour,
                               highAlpha);
        c = Between256(c, lowColour, highColour);
        if (kAlpha) a = Between256(a, lowAlpha, highAlpha);
      }
      const auto at = static_cast<std::size_t>(x - job.low);
      _mm256_storeu_ps(colour + at, c);
      if (kAlpha) _mm256_storeu_ps(alpha + at, a);
    }
  }
}

// Four rows of sums, `columns` floats each, turned into four floats per
// column.
void TurnBlock(const float* rows, std::size_t columns, float* out) {
  for (std::size_t x = 0; x < columns; x += 4, out += 16) {
    v_float32x4 c0, c1, c2, c3;
    cv::v_transpose4x4(cv::v_load(rows + x), cv::v_load(rows + columns + x),
                       cv::v_load(rows + 2 * columns + x), cv::v_load(rows + 3 * columns + x), c0,
                       c1, c2, c3);
    cv::v_store(out, c0);
    cv::v_store(out + 4, c1);
    cv::v_store(out + 8, c2);
    cv::v_store(out + 12, c3);
  }
}

// One output column of four rows as pixels: the colour rounded into blue,
// green and red, the alpha (255 without `kAlpha`) into the fourth byte, with
// the limits of the colour resampler.
template <bool kAlpha>
[[gnu::always_inline]] inline cv::v_int32x4 GrayPixels(const ColumnTaps& colour,
                                                       const ColumnTaps& alpha, int e) {
  const v_float32x4 zero = cv::v_setzero_f32();
  const v_float32x4 top = cv::v_setall_f32(255.0f);
  const v_float32x4 half = cv::v_setall_f32(0.5f);
  v_float32x4 c = cv::v_min(cv::v_max(colour.Sum(e), zero), top);
  cv::v_int32x4 a8 = cv::v_setall_s32(255);
  if (kAlpha) {
    const v_float32x4 a = cv::v_min(cv::v_max(alpha.Sum(e), zero), top);
    c = cv::v_min(c, a);
    a8 = cv::v_trunc(a + half);
  }
  const cv::v_int32x4 c8 = cv::v_trunc(c + half);
  return c8 | (c8 << 8) | (c8 << 16) | (a8 << 24);
}

// Horizontal pass of one block of `rows` rows from its turned sums.
template <bool kAlpha>
void HorizontalPass(const Job& job, const BlockSums& sums, int rows, std::uint8_t* out,
                    std::size_t outStride) {
  const ColumnTaps colour(job, sums.colour.data());
  const ColumnTaps alpha(job, sums.alpha.data());
  int e = job.x0;
  for (; e + 4 <= job.x1; e += 4, out += 16) {
    cv::v_int32x4 r0, r1, r2, r3;
    cv::v_transpose4x4(GrayPixels<kAlpha>(colour, alpha, e),
                       GrayPixels<kAlpha>(colour, alpha, e + 1),
                       GrayPixels<kAlpha>(colour, alpha, e + 2),
                       GrayPixels<kAlpha>(colour, alpha, e + 3), r0, r1, r2, r3);
    const cv::v_int32x4 perRow[kBlockRows] = {r0, r1, r2, r3};
    for (int j = 0; j < rows; ++j) {
      cv::v_store(reinterpret_cast<int*>(out + outStride * static_cast<std::size_t>(j)), perRow[j]);
    }
  }
  for (; e < job.x1; ++e, out += 4) {
    alignas(16) int lanes[kBlockRows];
    cv::v_store_aligned(lanes, GrayPixels<kAlpha>(colour, alpha, e));
    for (int j = 0; j < rows; ++j) {
      std::memcpy(out + outStride * static_cast<std::size_t>(j), &lanes[j], 4);
    }
  }
}

template <bool kStraight, bool kAlpha>
void ResampleGrayRowsOf(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  struct Site;
  BlockSums& sums = ThreadScratch<BlockSums, Site>();
  sums.Prepare(static_cast<std::size_t>(job.runs.back().end - job.low));
  for (int y = y0; y < y1; y += kBlockRows) {
    const int rows = std::min(kBlockRows, y1 - y);
    for (int j = 0; j < kBlockRows; ++j) {
      // A short last block repeats its last row in the lanes it does not write.
      const int entry = y + std::min(j, rows - 1);
      if (UseAvx2()) {
        VerticalPass256<kStraight, kAlpha>(job, entry, sums.Row(0, j), sums.Row(1, j));
      } else {
        VerticalPass<kStraight, kAlpha>(job, entry, sums.Row(0, j), sums.Row(1, j));
      }
    }
    TurnBlock(sums.Row(0, 0), sums.columns, sums.colour.data());
    if (kAlpha) TurnBlock(sums.Row(1, 0), sums.columns, sums.alpha.data());
    HorizontalPass<kAlpha>(job, sums, rows, out + outStride * static_cast<std::size_t>(y - y0),
                           outStride);
  }
}

}  // namespace

void ResampleGrayRows(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  const SourcePlane& source = *job.source;
  if (source.opaque) {
    if (source.straightAlpha) {
      ResampleGrayRowsOf<true, false>(job, y0, y1, out, outStride);
    } else {
      ResampleGrayRowsOf<false, false>(job, y0, y1, out, outStride);
    }
  } else if (source.straightAlpha) {
    ResampleGrayRowsOf<true, true>(job, y0, y1, out, outStride);
  } else {
    ResampleGrayRowsOf<false, true>(job, y0, y1, out, outStride);
  }
}

}  // namespace visage::raster::resample
