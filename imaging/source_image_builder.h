#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/byte_buffer.h"
#include "imaging/source_format.h"

namespace visage {

// Builds the colour and alpha images of one source, band of rows by band, so a
// file can be decoded from memory in one go or streamed from disk in pieces.
// Rows must come in file order.
class SourceImageBuilder {
 public:
  // `alphaImage` false leaves out the alpha image: Finish then hands over an
  // empty one, and each pixel's alpha stays in the colour image's fourth byte
  // only (255 for a 24-bit picture), where the alpha image's values come from.
  explicit SourceImageBuilder(const SourceFormat& format, bool alphaImage = true)
      : m_format(format), m_withAlpha(alphaImage) {}

  // Allocates the images and writes their headers; false when memory cannot be had.
  bool Allocate();

  // Where file row `fileRow` lands in the colour image: 4 * width bytes.
  std::uint8_t* ColorRow(std::uint32_t fileRow);

  // Converts `count` file rows from `rows` (rowStride bytes apart), the first
  // of them being file row `fileRow`.
  void ConvertRows(std::uint32_t fileRow, std::uint32_t count, const std::uint8_t* rows);

  // Completes `count` rows of a 32-bit source whose pixels the caller has put
  // at ColorRow() itself, e.g. by reading the file straight into them.
  void CompletePlacedRows(std::uint32_t fileRow, std::uint32_t count);

  // Every pixel of the colour image has alpha 255 (so the alpha image is plain
  // white); known once every row was converted or placed.
  bool opaque() const { return m_format.bytesPerPixel == 3 || !m_alphaSeen || m_allAlphaFull; }

  // Hands both images over; call once, after every row was converted or placed.
  void Finish(ByteBuffer& colorBmp, std::int32_t& colorBmpSize, ByteBuffer& alphaBmp,
              std::int32_t& alphaBmpSize);

 private:
  std::uint8_t* AlphaRow(std::uint32_t fileRow);
  bool AnyAlpha(std::uint32_t fileRow, std::uint32_t count);
  void RestoreZeroAlpha(std::uint32_t rows);

  SourceFormat m_format;
  bool m_withAlpha = true;
  ByteBuffer m_color;
  ByteBuffer m_alpha;
  // Whether a 32-bit pixel with a non-zero fourth byte has come yet. Until one
  // does, rows are built opaque, which is right if none ever comes.
  bool m_alphaSeen = false;
  bool m_allAlphaFull = true;  // of the rows built with their own alpha
};

}  // namespace visage
