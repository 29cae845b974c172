#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace visage::placing {

// The landmark model in Visage's own native layout: the numbers of dlib's
// shape predictor as plain little arrays that are used where they lie (a
// file mapped into memory), never parsed. A header (with the XXH3 checksum
// of the whole file at kLandmarkChecksumOffset), then five sections, each at
// an offset that is a multiple of 64:
//   initial shape  2 * points floats (x, y of each point)
//   splits         cascades * trees * splits of {feature, feature, threshold}
//   leaves         cascades * trees * (splits + 1) * 2 * points floats
//   anchors        cascades * features point numbers
//   deltas         cascades * features * 2 floats
// Every tree is complete (splits + 1 leaves, a power of 2) and all have the
// same depth, as dlib's trainer makes them.
struct LandmarkCounts {
  std::uint32_t points = 0;
  std::uint32_t cascades = 0;
  std::uint32_t trees = 0;     // in each cascade
  std::uint32_t splits = 0;    // in each tree
  std::uint32_t features = 0;  // pixels sampled by each cascade
};

// What the model was made from: the source file's size, modification time
// and the XXH3 hash of all its bytes.
struct SourceStamp {
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t hash = 0;
  bool operator==(const SourceStamp&) const = default;
};

struct LandmarkSplit {
  std::uint32_t feature1;
  std::uint32_t feature2;
  float threshold;  // go to the left child when feature1 - feature2 > threshold
};

inline constexpr std::size_t kLandmarkHeaderBytes = 128;
inline constexpr std::size_t kLandmarkChecksumOffset = 64;

// Offsets of the sections and the whole size, from the counts.
struct LandmarkSections {
  std::size_t initialShape, splits, leaves, anchors, deltas, total;
};
LandmarkSections SectionsOf(const LandmarkCounts& counts);

// The header's bytes for a model of `counts` made from `stamp`, with the
// checksum still 0.
void WriteLandmarkHeader(std::uint8_t* header, const LandmarkCounts& counts,
                         const SourceStamp& stamp);

// The checksum of a file in the native layout given as `pieces` in file
// order, the first holding at least the header: XXH3 of all the bytes, with
// the eight that hold the checksum taken as zeros.
std::uint64_t LandmarkFileChecksum(std::span<const std::span<const std::uint8_t>> pieces);

// Stores `checksum` in the header.
void SealLandmarkHeader(std::uint8_t* header, std::uint64_t checksum);

// Whether `bytes` begin as a file in the native layout does (whatever the rest).
bool StartsAsNativeLandmarks(std::span<const std::uint8_t> bytes);

// A checked view of a model in the native layout: the checksum is the
// file's, the header's counts are sane, the size is theirs, every feature and
// point number lies in range (so using the model can never read outside it)
// and every number is finite. Empty (with `problem` set) otherwise.
class LandmarkTrees {
 public:
  static LandmarkTrees Attach(std::span<const std::uint8_t> bytes, std::string& problem);

  bool empty() const { return m_bytes.empty(); }
  const LandmarkCounts& counts() const { return m_counts; }
  const SourceStamp& stamp() const { return m_stamp; }
  const float* InitialShape() const;
  // The splits and the leaves of tree `tree` of cascade `cascade`.
  const LandmarkSplit* Splits(std::uint32_t cascade, std::uint32_t tree) const;
  const float* Leaves(std::uint32_t cascade, std::uint32_t tree) const;
  const std::uint32_t* Anchors(std::uint32_t cascade) const;
  const float* Deltas(std::uint32_t cascade) const;

 private:
  template <typename T>
  const T* At(std::size_t offset) const {
    return reinterpret_cast<const T*>(m_bytes.data() + offset);
  }

  std::span<const std::uint8_t> m_bytes;
  LandmarkCounts m_counts;
  SourceStamp m_stamp;
  LandmarkSections m_sections{};
};

}  // namespace visage::placing
