// dlib writes every number on its own: an integer as a control byte (its
// length, and 0x80 for a negative value) and that many little-endian bytes;
// a float as two such integers, a mantissa and a power of two. Containers
// are their length, then their elements. The decoding below follows dlib's
// own (serialize.h, float_details.h) step for step, so the values are the
// same bits.
#include "placing/dlib_model_reader.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace visage::placing {
namespace {

// A cursor over the file whose failure is sticky: Fail moves m_at to the end, so every later read
// fails too and returns zero. Callers may therefore read several values and check failed() once,
// as long as zeros do no harm in between.
class DlibReader {
 public:
  explicit DlibReader(std::span<const std::uint8_t> file) : m_file(file) {}

  bool failed() const { return m_failed; }

  // dlib's unpack_int, for signed and unsigned types.
  template <typename T>
  T Int() {
    if (m_at >= m_file.size()) return Fail<T>();
    unsigned char size = m_file[m_at++];
    bool negative = false;
    // For a signed type 0x82 means two bytes, negative.
    if constexpr (std::is_signed_v<T>) {
      negative = (size & 0x80) != 0;
      size &= 0x0F;
    } else {
      // Keeping bit 0x80 makes a negative number's length at least 128, which the size check below
      // refuses for an unsigned type.
      size &= 0x8F;
    }
    // m_at is at most the file's size here, so the subtraction cannot wrap, as adding a length to
    // m_at might.
    if (size > sizeof(T) || size == 0 || m_file.size() - m_at < size) return Fail<T>();
    T item = 0;
    // From the highest byte down: 02 2C 01 gives 0x01, then 0x012C, which is 300.
    for (int i = size - 1; i >= 0; --i) {
      item = static_cast<T>(item << 8);
      item = static_cast<T>(item | m_file[m_at + static_cast<std::size_t>(i)]);
    }
    m_at += size;
    if (negative) item = static_cast<T>(item * -1);
    return item;
  }

  // dlib's binary floating-point format (its older text format is refused).
  float Float() {
    // Looks at the mantissa's control byte without consuming it, since Int would mask these bits
    // away unnoticed.
    if (m_at >= m_file.size() || (m_file[m_at] & 0x70) != 0) return Fail<float>();
    const auto mantissa = Int<std::int64_t>();
    const auto exponent = Int<std::int16_t>();
    constexpr std::int16_t kInf = 32000, kNegativeInf = 32001;
    // Mantissa 3 with exponent -1 gives 1.5. Exponents from 32000 up are marks for infinities and
    // NaN.
    if (exponent < kInf) return std::ldexp(static_cast<float>(mantissa), exponent);
    if (exponent == kInf) return std::numeric_limits<float>::infinity();
    if (exponent == kNegativeInf) return -std::numeric_limits<float>::infinity();
    return std::numeric_limits<float>::quiet_NaN();
  }

  // A column vector (dlib::matrix<float,0,1>): its length.
  unsigned long ColumnLength() {
    long rows = Int<long>();
    long columns = Int<long>();
    // The sizes may be stored negated: -136 and -1 mean 136 rows and 1 column. With mixed signs
    // the columns cannot end up as 1, or the rows end up negative, and the read fails.
    if (rows < 0 || columns < 0) {
      rows *= -1;
      columns *= -1;
    }
    if (columns != 1 || rows < 0) return Fail<unsigned long>();
    return static_cast<unsigned long>(rows);
  }

 private:
  template <typename T>
  T Fail() {
    m_failed = true;
    m_at = m_file.size();
    return T{};
  }

  std::span<const std::uint8_t> m_file;
  std::size_t m_at = 0;
  bool m_failed = false;
};

// A length that must be `expected` (or sets it, when 0) and fit `limit`.
bool Uniform(unsigned long length, std::uint32_t& expected, std::uint32_t limit) {
  // Refusing 0 also catches a failed read, and keeps 0 free to mean "not set yet" in `expected`.
  if (length == 0 || length > limit) return false;
  if (expected == 0) expected = static_cast<std::uint32_t>(length);
  return length == expected;
}

bool ReadTree(DlibReader& in, ParsedLandmarks& model) {
  LandmarkCounts& c = model.counts;
  if (!Uniform(in.Int<unsigned long>(), c.splits, 1023)) return false;
  for (std::uint32_t s = 0; s < c.splits; ++s) {
    const auto feature1 = in.Int<unsigned long>();
    const auto feature2 = in.Int<unsigned long>();
    const float threshold = in.Float();
    // Checked before narrowing to 32 bits, where a larger number would wrap into a plausible
    // index.
    if (feature1 > UINT32_MAX || feature2 > UINT32_MAX) return false;
    model.splits.push_back(
        {static_cast<std::uint32_t>(feature1), static_cast<std::uint32_t>(feature2), threshold});
  }
  // A full binary tree has one leaf more than it has splits: 15 splits, 16 leaves.
  if (in.Int<unsigned long>() != c.splits + 1) return false;
  for (std::uint32_t leaf = 0; leaf <= c.splits; ++leaf) {
    // Each leaf holds an x and a y for every point, so 68 points need 136 numbers.
    if (in.ColumnLength() != 2 * c.points) return false;
    for (std::uint32_t k = 0; k < 2 * c.points; ++k) model.leaves.push_back(in.Float());
  }
  return !in.failed();
}

bool ReadForests(DlibReader& in, ParsedLandmarks& model) {
  LandmarkCounts& c = model.counts;
  if (!Uniform(in.Int<unsigned long>(), c.cascades, 100)) return false;
  for (std::uint32_t cascade = 0; cascade < c.cascades; ++cascade) {
    if (!Uniform(in.Int<unsigned long>(), c.trees, 10000)) return false;
    for (std::uint32_t tree = 0; tree < c.trees; ++tree) {
      if (!ReadTree(in, model)) return false;
      // The first tree sets c.splits, so the full size is known only now. With 10 cascades of 500
      // trees and 15 splits, room is made for 75,000 splits.
      if (cascade == 0 && tree == 0) {
        const std::size_t trees = std::size_t{c.cascades} * c.trees;
        model.splits.reserve(trees * c.splits);
        model.leaves.reserve(trees * (c.splits + 1) * 2 * c.points);
      }
    }
  }
  return true;
}

bool ReadPixels(DlibReader& in, ParsedLandmarks& model) {
  LandmarkCounts& c = model.counts;
  if (in.Int<unsigned long>() != c.cascades) return false;
  for (std::uint32_t cascade = 0; cascade < c.cascades; ++cascade) {
    if (!Uniform(in.Int<unsigned long>(), c.features, 100000)) return false;
    for (std::uint32_t f = 0; f < c.features; ++f) {
      const auto anchor = in.Int<unsigned long>();
      // A failed read gives 0 and passes here; the next count read then also gives 0 and is
      // refused, as c.cascades is at least 1.
      if (anchor >= c.points) return false;
      model.anchors.push_back(static_cast<std::uint32_t>(anchor));
    }
  }
  // The deltas follow in a list of their own, after the anchors of all cascades, two numbers for
  // each feature.
  if (in.Int<unsigned long>() != c.cascades) return false;
  for (std::uint32_t cascade = 0; cascade < c.cascades; ++cascade) {
    if (in.Int<unsigned long>() != c.features) return false;
    for (std::uint32_t f = 0; f < 2 * c.features; ++f) model.deltas.push_back(in.Float());
  }
  return !in.failed();
}

}  // namespace

bool ReadDlibShapePredictor(std::span<const std::uint8_t> file, ParsedLandmarks& model,
                            std::string& problem) {
  // The counts must start at 0, or Uniform would hold this file to an earlier model's sizes.
  model = {};
  DlibReader in(file);
  if (in.Int<int>() != 1) {
    problem = "不是dlib的形状预测模型（版本1）";
    return false;
  }
  const unsigned long shape = in.ColumnLength();
  if (shape == 0 || shape % 2 != 0 || shape > 2000) {
    problem = "dlib模型的初始形状无效";
    return false;
  }
  model.counts.points = static_cast<std::uint32_t>(shape / 2);
  for (unsigned long k = 0; k < shape; ++k) model.initialShape.push_back(in.Float());
  const bool read = ReadForests(in, model) && ReadPixels(in, model);
  // The file gives the number of features after the trees, so the splits' indices cannot be
  // checked while they are read.
  for (const LandmarkSplit& split : model.splits) {
    if (split.feature1 >= model.counts.features || split.feature2 >= model.counts.features) {
      problem = "dlib模型中的特征编号越界";
      return false;
    }
  }
  if (!read || in.failed()) {
    // Running out of bytes or a malformed number sets failed(); otherwise the numbers were
    // readable but their counts did not fit together.
    problem = in.failed() ? "dlib模型文件不完整或已损坏" : "dlib模型的结构不是Visage能直接读取的";
    return false;
  }
  return true;
}

}  // namespace visage::placing
