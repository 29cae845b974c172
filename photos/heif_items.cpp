/*
 * Finds the meta box of a HEIF file by seeking past the top-level boxes before it, then loads that
 * one box and takes two maxima from it: bytes of an item and pixels of a picture. BoxesIn cuts a
 * span into child boxes, whose fields LargestItem and LargestPixels decode through Fields. A Box
 * only views the bytes it was cut from, so the loaded buffer must outlive it. Where the walk stops
 * early, results not yet reached keep their defaults.
 */
#include "photos/heif_items.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace visage {
namespace {

// The meta box is read whole, as libheif reads it; a larger one is left
// to libheif.
constexpr std::uint64_t kMaxMetaBytes = std::uint64_t{16} << 20;

// Big-endian fields read from a span, with every read bounds-checked: a read
// past the end leaves `failed` set and gives 0.
class Fields {
 public:
  explicit Fields(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::uint64_t Get(std::size_t size) {
    // m_at never passes the end, so the subtraction cannot wrap. A size of 0 passes and gives 0,
    // which is how LargestItem reads fields of zero width.
    if (size > 8 || m_bytes.size() - m_at < size || m_at > m_bytes.size()) {
      m_failed = true;
      // Moving to the end makes later reads of one byte or more fail too, so a caller may check
      // failed() once after a run of reads.
      m_at = m_bytes.size();
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | m_bytes[m_at + i];
    m_at += size;
    return value;
  }
  bool failed() const { return m_failed; }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_at = 0;
  bool m_failed = false;
};

struct Box {
  std::string_view type;
  std::span<const std::uint8_t> payload;
};

// The boxes one after another in `bytes`; stops at the first that does not fit.
std::vector<Box> BoxesIn(std::span<const std::uint8_t> bytes) {
  std::vector<Box> boxes;
  while (bytes.size() >= 8) {
    std::uint64_t size = Fields(bytes).Get(4);
    std::size_t header = 8;
    if (size == 1) {
      if (bytes.size() < 16) break;
      size = Fields(bytes.subspan(8)).Get(8);
      header = 16;
    } else if (size == 0) {
      size = bytes.size();
    }
    // A size below the header would wrap the payload's length. The check also guarantees at least
    // 8 bytes of progress per turn.
    if (size < header || size > bytes.size()) break;
    boxes.push_back({std::string_view(reinterpret_cast<const char*>(bytes.data() + 4), 4),
                     bytes.subspan(header, static_cast<std::size_t>(size) - header)});
    bytes = bytes.subspan(static_cast<std::size_t>(size));
  }
  return boxes;
}

// The largest item's bytes in an iloc box's payload; false when it cannot be read.
bool LargestItem(std::span<const std::uint8_t> iloc, std::uint64_t fileLength,
                 std::uint64_t& largest) {
  Fields in(iloc);
  const auto version = in.Get(1);
  in.Get(3);  // flags
  const auto sizes = in.Get(2);
  // Four widths in bytes, one per nibble: 0x4480 gives offset 4, length 4, base 8, index 0. A
  // width above 8 makes Get fail.
  const std::size_t offsetSize = sizes >> 12 & 15, lengthSize = sizes >> 8 & 15,
                    baseSize = sizes >> 4 & 15, indexSize = version >= 1 ? sizes & 15 : 0;
  if (version > 2) return false;
  const std::uint64_t items = in.Get(version < 2 ? 2 : 4);
  for (std::uint64_t item = 0; item < items && !in.failed(); ++item) {
    in.Get(version < 2 ? 2 : 4);  // item_ID
    if (version >= 1) in.Get(2);  // construction_method
    in.Get(2);                    // data_reference_index
    in.Get(baseSize);
    const std::uint64_t extents = in.Get(2);
    std::uint64_t total = 0;
    for (std::uint64_t e = 0; e < extents && !in.failed(); ++e) {
      in.Get(indexSize);
      const std::uint64_t offset = in.Get(offsetSize);
      const std::uint64_t length = in.Get(lengthSize);
      // Counts only what the file can hold: with 1000 bytes, an extent at 900 of length 500 adds
      // 100. Overlapping extents each count, so the total may exceed the file.
      if (offset < fileLength) total += std::min(length, fileLength - offset);
    }
    largest = std::max(largest, total);
  }
  return !in.failed();
}

// The largest picture the ispe properties (meta/iprp/ipco/ispe) declare.
std::uint64_t LargestPixels(std::span<const std::uint8_t> meta) {
  std::uint64_t largest = 0;
  for (const Box& iprp : BoxesIn(meta)) {
    if (iprp.type != "iprp") continue;
    for (const Box& ipco : BoxesIn(iprp.payload)) {
      if (ipco.type != "ipco") continue;
      for (const Box& property : BoxesIn(ipco.payload)) {
        if (property.type != "ispe") continue;
        Fields in(property.payload);
        in.Get(4);  // version and flags
        // Two 32-bit values, so their product fits in 64 bits.
        const std::uint64_t width = in.Get(4), height = in.Get(4);
        if (!in.failed()) largest = std::max(largest, width * height);
      }
    }
  }
  return largest;
}

}  // namespace

HeifItemSizes ReadHeifItemSizes(PhotoInput& input) {
  HeifItemSizes sizes;
  std::uint8_t header[16];
  input.Seek(0);
  for (std::uint64_t at = 0; at + 8 <= input.length();) {
    input.Seek(at);
    if (input.Read(header, 8) < 8) break;
    std::uint64_t size = Fields(std::span(header, 8)).Get(4);
    std::uint64_t headerSize = 8;
    if (size == 1) {
      if (input.Read(header + 8, 8) < 8) break;
      size = Fields(std::span(header + 8, 8)).Get(8);
      headerSize = 16;
    } else if (size == 0) {
      size = input.length() - at;
    }
    if (size < headerSize || size > input.length() - at) break;
    if (std::string_view(reinterpret_cast<const char*>(header + 4), 4) != "meta") {
      at += size;
      continue;
    }
    // The payload must hold the 4 bytes of version and flags that subspan(4) drops below.
    if (size - headerSize < 4 || size > kMaxMetaBytes) break;
    std::vector<std::uint8_t> meta(static_cast<std::size_t>(size - headerSize));
    // The header reads left the input at the payload, after 8 or 16 bytes, so no seek is needed.
    if (input.Read(meta.data(), meta.size()) < meta.size()) break;
    const std::span<const std::uint8_t> children = std::span(meta).subspan(4);  // FullBox
    for (const Box& box : BoxesIn(children)) {
      if (box.type == "iloc")
        sizes.found = LargestItem(box.payload, input.length(), sizes.largestItem);
    }
    sizes.largestPixels = LargestPixels(children);
    break;
  }
  input.Seek(0);
  return sizes;
}

}  // namespace visage
