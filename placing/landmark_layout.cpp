/*
 * Defines the native model file: a fixed-size header followed by five sections on 64-byte
 * boundaries, whose positions follow from the counts alone. A writer fills the header, computes
 * the checksum over the whole file and seals it in. Attach goes the other way, checking header,
 * size, checksum and numbers before it returns trees. Those trees are a view that reads straight
 * from the caller's bytes, so the bytes must stay in place while the trees are used.
 */
#include "placing/landmark_layout.h"

#include <array>
#include <bit>
#include <cstring>

#include "placing/content_checksum.h"

namespace visage::placing {
namespace {

constexpr char kMagic[8] = {'V', 'S', 'G', 'L', 'M', 'K', '2', '\n'};
// Read in the opposite byte order this would come out as 0x04030201, which Attach refuses.
constexpr std::uint32_t kByteOrder = 0x01020304;

// Far above what any landmark model has; they keep every size below.
constexpr std::uint32_t kMaxPoints = 1000, kMaxCascades = 100, kMaxTrees = 10000, kMaxSplits = 1023,
                        kMaxFeatures = 100000;

// Rounds up to a multiple of 64: 100 becomes 163 and, with the low six bits cleared, 128; 128
// stays 128.
std::size_t Aligned(std::size_t offset) { return (offset + 63) & ~std::size_t{63}; }

// The header: magic, byte order, the five counts, the stamp, the total size.
struct Header {
  // Copied to and from the file as raw bytes, so the order and types of these fields are the file
  // format; changing them makes existing files unreadable.
  char magic[8];
  std::uint32_t byteOrder;
  LandmarkCounts counts;
  SourceStamp stamp;
  std::uint64_t total;
};
// The checksum lies behind the fields, so sealing a header cannot overwrite them.
static_assert(sizeof(Header) <= kLandmarkChecksumOffset);
static_assert(kLandmarkChecksumOffset + sizeof(std::uint64_t) <= kLandmarkHeaderBytes);
static_assert(std::endian::native == std::endian::little, "the layout is little-endian");

// Must hold before SectionsOf is used on counts read from a file. Splits plus one has to be a
// power of two, as in a full binary tree: 15 splits with 16 leaves pass, 10 splits do not.
bool CountsSane(const LandmarkCounts& c) {
  return c.points > 0 && c.points <= kMaxPoints && c.cascades > 0 && c.cascades <= kMaxCascades &&
         c.trees > 0 && c.trees <= kMaxTrees && c.splits > 0 && c.splits <= kMaxSplits &&
         std::has_single_bit(c.splits + 1) && c.features > 0 && c.features <= kMaxFeatures;
}

// True when no float of `count` from `values` is an infinity or NaN (all
// exponent bits set); one pass the compiler vectorizes.
bool AllFinite(const float* values, std::size_t count) {
  constexpr std::uint32_t kExponent = 0x7F800000;
  std::uint32_t infinite = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, values + i, sizeof bits);
    // Gathers the result with OR and does not leave early, which keeps the loop free of branches.
    // 1.0f has the bits 0x3F800000 and passes; infinity is 0x7F800000 and matches the mask.
    infinite |= static_cast<std::uint32_t>((bits & kExponent) == kExponent);
  }
  return infinite == 0;
}

// The problem of a model whose numbers or indices would mislead the
// predictor, or empty.
std::string NumbersProblem(const LandmarkTrees& trees, const LandmarkCounts& c) {
  // The records of all trees lie back to back, so one loop from the first tree covers them: 10
  // cascades of 500 trees with 15 splits are 75000 records.
  const std::size_t treeCount = std::size_t{c.cascades} * c.trees;
  const LandmarkSplit* splits = trees.Splits(0, 0);
  for (std::size_t i = 0; i < treeCount * c.splits; ++i) {
    if (splits[i].feature1 >= c.features || splits[i].feature2 >= c.features) {
      return "模型文件中的特征编号越界";
    }
    if (!AllFinite(&splits[i].threshold, 1)) return "模型文件中有无效的数值";
  }
  const std::uint32_t* anchors = trees.Anchors(0);
  for (std::size_t i = 0; i < std::size_t{c.cascades} * c.features; ++i) {
    // An anchor is the number of a landmark point, one for each feature of a cascade.
    if (anchors[i] >= c.points) return "模型文件中的特征点编号越界";
  }
  if (!AllFinite(trees.InitialShape(), 2 * std::size_t{c.points}) ||
      !AllFinite(trees.Leaves(0, 0), treeCount * (c.splits + 1) * 2 * c.points) ||
      !AllFinite(trees.Deltas(0), 2 * std::size_t{c.cascades} * c.features)) {
    return "模型文件中有无效的数值";
  }
  return {};
}

}  // namespace

// With the limits above no product below can overflow 64 bits.
LandmarkSections SectionsOf(const LandmarkCounts& c) {
  const std::size_t trees = std::size_t{c.cascades} * c.trees;
  LandmarkSections s{};
  s.initialShape = kLandmarkHeaderBytes;
  s.splits = Aligned(s.initialShape + sizeof(float) * 2 * c.points);
  s.leaves = Aligned(s.splits + sizeof(LandmarkSplit) * trees * c.splits);
  // Each leaf holds an x and a y for every point. With 15 splits and 68 points a tree has 16
  // leaves of 136 floats, or 8704 bytes.
  s.anchors = Aligned(s.leaves + sizeof(float) * trees * (c.splits + 1) * 2 * c.points);
  s.deltas = Aligned(s.anchors + sizeof(std::uint32_t) * c.cascades * c.features);
  s.total = Aligned(s.deltas + sizeof(float) * 2 * c.cascades * c.features);
  return s;
}

void WriteLandmarkHeader(std::uint8_t* header, const LandmarkCounts& counts,
                         const SourceStamp& stamp) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.byteOrder = kByteOrder;
  h.counts = counts;
  h.stamp = stamp;
  h.total = SectionsOf(counts).total;
  // Clears the whole header area, so the bytes behind the struct are defined when the checksum is
  // taken. The checksum field stays 0 until SealLandmarkHeader fills it.
  std::memset(header, 0, kLandmarkHeaderBytes);
  std::memcpy(header, &h, sizeof h);
}

std::uint64_t LandmarkFileChecksum(std::span<const std::span<const std::uint8_t>> pieces) {
  ContentChecksum checksum;
  if (pieces.empty() || pieces[0].size() < kLandmarkHeaderBytes) return 0;
  std::array<std::uint8_t, kLandmarkHeaderBytes> header;
  std::memcpy(header.data(), pieces[0].data(), header.size());
  // The checksum cannot cover its own value, so it is computed on a copy of the header with that
  // field set to 0. Writer and reader thus get the same sum, whatever the field holds.
  SealLandmarkHeader(header.data(), 0);
  checksum.Add(header);
  checksum.Add(pieces[0].subspan(kLandmarkHeaderBytes));
  // The writer passes many pieces and Attach passes the file as one, so the sum must depend only
  // on the bytes and not on where they are split.
  for (const std::span<const std::uint8_t> piece : pieces.subspan(1)) checksum.Add(piece);
  return checksum.Value();
}

void SealLandmarkHeader(std::uint8_t* header, std::uint64_t checksum) {
  std::memcpy(header + kLandmarkChecksumOffset, &checksum, sizeof checksum);
}

bool StartsAsNativeLandmarks(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

// The checks build on each other: the size allows reading the header, sane counts keep SectionsOf
// from overflowing, and the matching total keeps every section inside `bytes`. Any failure returns
// empty trees with `problem` set.
LandmarkTrees LandmarkTrees::Attach(std::span<const std::uint8_t> bytes, std::string& problem) {
  LandmarkTrees trees;
  Header h;
  if (bytes.size() < kLandmarkHeaderBytes) {
    problem = "模型文件不完整";
    return trees;
  }
  std::memcpy(&h, bytes.data(), sizeof h);
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.byteOrder != kByteOrder ||
      !CountsSane(h.counts)) {
    problem = "不是Visage的模型文件";
    return trees;
  }
  const LandmarkSections sections = SectionsOf(h.counts);
  if (h.total != sections.total || bytes.size() != sections.total) {
    problem = "模型文件的大小不符";
    return trees;
  }
  std::uint64_t stored;
  std::memcpy(&stored, bytes.data() + kLandmarkChecksumOffset, sizeof stored);
  const std::span<const std::uint8_t> whole[] = {bytes};
  if (LandmarkFileChecksum(whole) != stored) {
    problem = "模型文件已损坏（校验和不符）";
    return trees;
  }
  // The fields are set before the last check because NumbersProblem reads through the accessors.
  // On success it returns an empty string, which also clears `problem`.
  trees.m_bytes = bytes;
  trees.m_counts = h.counts;
  trees.m_stamp = h.stamp;
  trees.m_sections = sections;
  problem = NumbersProblem(trees, h.counts);
  return problem.empty() ? trees : LandmarkTrees{};
}

const float* LandmarkTrees::InitialShape() const { return At<float>(m_sections.initialShape); }

const LandmarkSplit* LandmarkTrees::Splits(std::uint32_t cascade, std::uint32_t tree) const {
  // Trees are numbered through all cascades: with 500 trees each, tree 3 of cascade 2 is number
  // 1003, and with 15 splits its records start at 15045. Neither argument is range-checked.
  const std::size_t index = std::size_t{cascade} * m_counts.trees + tree;
  return At<LandmarkSplit>(m_sections.splits) + index * m_counts.splits;
}

const float* LandmarkTrees::Leaves(std::uint32_t cascade, std::uint32_t tree) const {
  const std::size_t index = std::size_t{cascade} * m_counts.trees + tree;
  return At<float>(m_sections.leaves) + index * (m_counts.splits + 1) * 2 * m_counts.points;
}

const std::uint32_t* LandmarkTrees::Anchors(std::uint32_t cascade) const {
  return At<std::uint32_t>(m_sections.anchors) + std::size_t{cascade} * m_counts.features;
}

const float* LandmarkTrees::Deltas(std::uint32_t cascade) const {
  // Two floats per feature, where Anchors has one number, hence the factor 2.
  return At<float>(m_sections.deltas) + std::size_t{cascade} * 2 * m_counts.features;
}

}  // namespace visage::placing
