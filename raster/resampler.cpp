#include "raster/resampler.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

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

// Pixels of an in-memory BMP start 54 bytes in, so they are not 4-byte aligned.
v_float32x4 LoadPixel(const std::uint8_t* p, bool straight) {
  alignas(4) std::uint8_t bytes[4];
  std::memcpy(bytes, p, 4);
  v_float32x4 v = cv::v_cvt_f32(cv::v_reinterpret_as_s32(cv::v_load_expand_q(bytes)));
  if (straight) {
    const float a = static_cast<float>(p[3]) * (1.0f / 255.0f);
    v = v * v_float32x4(a, a, a, 1.0f);
  }
  return v;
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
  std::sort(reads.begin(), reads.end(), [](const ColumnRun& a, const ColumnRun& b) { return a.begin < b.begin; });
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

// Vertical pass of one output row over the source columns the row needs.
void VerticalPass(const Job& job, int rowEntry, float* acc) {
  const SourcePlane& src = *job.source;
  const AxisWeights& rows = *job.rows;
  const int count = rows.count[rowEntry];
  const float* weights = rows.WeightsOf(rowEntry);
  const std::uint8_t* first = src.pixels + src.stride * static_cast<std::size_t>(rows.first[rowEntry]);
  const std::uint8_t* low = rows.clamp ? src.pixels + src.stride * static_cast<std::size_t>(rows.nearLow[rowEntry]) : nullptr;
  const std::uint8_t* high = rows.clamp ? src.pixels + src.stride * static_cast<std::size_t>(rows.nearHigh[rowEntry]) : nullptr;
  for (const ColumnRun& run : job.runs) {
    for (int x = run.begin; x < run.end; ++x) {
      const std::size_t offset = static_cast<std::size_t>(x) * 4;
      v_float32x4 sum = cv::v_setzero_f32();
      for (int k = 0; k < count; ++k) {
        sum = cv::v_muladd(LoadPixel(first + src.stride * static_cast<std::size_t>(k) + offset, src.straightAlpha),
                           cv::v_setall_f32(weights[k]), sum);
      }
      if (low != nullptr) {
        const v_float32x4 a = LoadPixel(low + offset, src.straightAlpha);
        const v_float32x4 b = LoadPixel(high + offset, src.straightAlpha);
        sum = cv::v_min(cv::v_max(sum, cv::v_min(a, b)), cv::v_max(a, b));
      }
      cv::v_store(acc + static_cast<std::size_t>(x - job.low) * 4, sum);
    }
  }
}

void StorePixel(v_float32x4 v, const SourcePlane& src, std::uint8_t* out) {
  v = cv::v_min(cv::v_max(v, cv::v_setzero_f32()), cv::v_setall_f32(255.0f));
  int values[4];
  cv::v_store(values, cv::v_trunc(v + cv::v_setall_f32(0.5f)));
  if (src.opaque) {
    values[3] = 255;
  } else {
    // A premultiplied colour never exceeds its alpha, whatever the kernel's lobes did.
    for (int c = 0; c < 3; ++c) {
      values[c] = std::min(values[c], values[3]);
    }
  }
  for (int c = 0; c < 4; ++c) {
    out[c] = static_cast<std::uint8_t>(values[c]);
  }
}

// Horizontal pass of one output row from the vertical sums.
void HorizontalPass(const Job& job, const float* acc, std::uint8_t* out) {
  const AxisWeights& columns = *job.columns;
  for (int e = job.x0; e < job.x1; ++e) {
    const float* weights = columns.WeightsOf(e);
    const float* base = acc + static_cast<std::size_t>(columns.first[e] - job.low) * 4;
    v_float32x4 sum = cv::v_setzero_f32();
    for (int k = 0; k < columns.count[e]; ++k) {
      sum = cv::v_muladd(cv::v_load(base + static_cast<std::size_t>(k) * 4), cv::v_setall_f32(weights[k]), sum);
    }
    if (columns.clamp) {
      const v_float32x4 a = cv::v_load(acc + static_cast<std::size_t>(columns.nearLow[e] - job.low) * 4);
      const v_float32x4 b = cv::v_load(acc + static_cast<std::size_t>(columns.nearHigh[e] - job.low) * 4);
      sum = cv::v_min(cv::v_max(sum, cv::v_min(a, b)), cv::v_max(a, b));
    }
    StorePixel(sum, *job.source, out + static_cast<std::size_t>(e - job.x0) * 4);
  }
}

void ResampleRows(const Job& job, int y0, int y1, std::uint8_t* out, std::size_t outStride) {
  thread_local std::vector<float> acc;
  const int high = job.runs.back().end;
  acc.resize(static_cast<std::size_t>(high - job.low) * 4);
  for (int y = y0; y < y1; ++y) {
    VerticalPass(job, y, acc.data());
    HorizontalPass(job, acc.data(), out + outStride * static_cast<std::size_t>(y - y0));
  }
}

constexpr int kParallelPixels = 16384;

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
  cv::parallel_for_(cv::Range(y0, y1), [&](const cv::Range& range) {
    ResampleRows(job, range.start, range.end, out + outStride * static_cast<std::size_t>(range.start - y0), outStride);
  }, 8);
}

}  // namespace visage::raster
