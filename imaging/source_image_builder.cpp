#include "imaging/source_image_builder.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "imaging/bmp_header.h"
#include "imaging/cpu_features.h"
#include "imaging/decode_budget.h"

namespace visage {
namespace {

// Pixels move as 32-bit words where the host is little-endian, as BMP is.
constexpr bool kWordsAreBmpOrder = std::endian::native == std::endian::little;

std::uint32_t LoadWord(const std::uint8_t* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

void StoreWord(std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, 4); }

// Eight pixels a step with AVX2: 32 bytes read (24 of them used), the
// second lane's 12 bytes moved into place, each pixel's three bytes spread
// into four with alpha 255. Returns how many pixels it did; the rest are
// left to the word loop, so no read goes past the row's last byte.
[[gnu::target("avx2")]] std::size_t ExpandBgrRowAvx2(const std::uint8_t* bgr, std::uint8_t* bgra,
                                                     std::size_t pixels) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  std::size_t i = 0;
  for (; 3 * i + 32 <= 3 * pixels; i += 8) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgr + 3 * i));
    const __m256i placed = _mm256_permutevar8x32_epi32(in, lanes);
    const __m256i out = _mm256_or_si256(_mm256_shuffle_epi8(placed, spread), opaque);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgra + 4 * i), out);
  }
  return i;
}

void ExpandBgrRow(const std::uint8_t* bgr, std::uint8_t* bgra, std::size_t pixels) {
  std::size_t i = kWordsAreBmpOrder && HasAvx2() ? ExpandBgrRowAvx2(bgr, bgra, pixels) : 0;
  if constexpr (kWordsAreBmpOrder) {
    // Four pixels from three words: b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3.
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    for (; i + 4 <= pixels; i += 4) {
      const std::uint32_t w0 = LoadWord(bgr + 3 * i);
      const std::uint32_t w1 = LoadWord(bgr + 3 * i + 4);
      const std::uint32_t w2 = LoadWord(bgr + 3 * i + 8);
      StoreWord(bgra + 4 * i, w0 | kOpaque);
      StoreWord(bgra + 4 * i + 4, w0 >> 24 | w1 << 8 | kOpaque);
      StoreWord(bgra + 4 * i + 8, w1 >> 16 | w2 << 16 | kOpaque);
      StoreWord(bgra + 4 * i + 12, w2 >> 8 | kOpaque);
    }
  }
  for (; i < pixels; ++i) {
    bgra[4 * i] = bgr[3 * i];
    bgra[4 * i + 1] = bgr[3 * i + 1];
    bgra[4 * i + 2] = bgr[3 * i + 2];
    bgra[4 * i + 3] = 255;
  }
}

// Writes each pixel's alpha into all four bytes of `gray`; true when every
// alpha was 255.
bool SpreadAlphaRow(const std::uint8_t* bgra, std::uint8_t* gray, std::size_t pixels) {
  std::uint32_t all = 0xFF;
  std::size_t i = 0;
  if constexpr (kWordsAreBmpOrder) {
    for (; i < pixels; ++i) {
      const std::uint32_t alpha = LoadWord(bgra + 4 * i) >> 24;
      all &= alpha;
      StoreWord(gray + 4 * i, alpha * 0x01010101u);
    }
  }
  for (; i < pixels; ++i) {
    all &= bgra[4 * i + 3];
    std::memset(gray + 4 * i, bgra[4 * i + 3], 4);
  }
  return all == 0xFF;
}

// The fourth bytes of two pixels in a 64-bit word.
constexpr std::uint64_t kAlphaPair = 0xFF000000FF000000u;

// True when every pixel's alpha is 255.
bool AllAlphaFull(const std::uint8_t* bgra, std::size_t pixels) {
  std::uint64_t all = kAlphaPair;
  std::size_t i = 0;
  if constexpr (kWordsAreBmpOrder) {
    for (; i + 2 <= pixels; i += 2) {
      std::uint64_t pair;
      std::memcpy(&pair, bgra + 4 * i, 8);
      all &= pair;
    }
  }
  std::uint8_t rest = 0xFF;
  for (; i < pixels; ++i) rest &= bgra[4 * i + 3];
  return (all & kAlphaPair) == kAlphaPair && rest == 0xFF;
}

bool AnyAlphaByte(const std::uint8_t* bgra, std::size_t pixels) {
  std::uint64_t seen = 0;
  std::size_t i = 0;
  if constexpr (kWordsAreBmpOrder) {
    for (; i + 2 <= pixels; i += 2) {
      std::uint64_t pair;
      std::memcpy(&pair, bgra + 4 * i, 8);
      seen |= pair & kAlphaPair;
    }
  }
  for (; i < pixels; ++i) seen |= bgra[4 * i + 3];
  return seen != 0;
}

void SetAlphaBytes(std::uint8_t* bgra, std::size_t pixels, std::uint8_t alpha) {
  std::size_t i = 0;
  if constexpr (kWordsAreBmpOrder) {
    const std::uint64_t high = alpha * (kAlphaPair / 0xFF);
    for (; i + 2 <= pixels; i += 2) {
      std::uint64_t pair;
      std::memcpy(&pair, bgra + 4 * i, 8);
      pair = (pair & ~kAlphaPair) | high;
      std::memcpy(bgra + 4 * i, &pair, 8);
    }
  }
  for (; i < pixels; ++i) bgra[4 * i + 3] = alpha;
}

}  // namespace

bool SourceImageBuilder::Allocate() {
  AdmitDecodedBytes(std::uint64_t{m_format.imageSize} * (m_withAlpha ? 2 : 1));
  m_color = ByteBuffer::Allocate(m_format.imageSize);
  if (m_withAlpha) m_alpha = ByteBuffer::Allocate(m_format.imageSize);
  if (m_color.empty() || (m_withAlpha && m_alpha.empty())) return false;
  const auto heightField = -static_cast<std::int32_t>(m_format.height);
  for (ByteBuffer* image : {&m_color, &m_alpha}) {
    if (image->empty()) continue;
    WriteBmpHeader(image->data(), static_cast<std::uint32_t>(m_format.imageSize),
                   static_cast<std::int32_t>(m_format.width), heightField);
  }
  return true;
}

std::uint8_t* SourceImageBuilder::ColorRow(std::uint32_t fileRow) {
  const std::uint32_t row = m_format.bottomUp ? m_format.height - 1 - fileRow : fileRow;
  return m_color.data() + kBmpHeaderSize + std::size_t{4} * m_format.width * row;
}

std::uint8_t* SourceImageBuilder::AlphaRow(std::uint32_t fileRow) {
  return m_alpha.data() + (ColorRow(fileRow) - m_color.data());
}

void SourceImageBuilder::ConvertRows(std::uint32_t fileRow, std::uint32_t count,
                                     const std::uint8_t* rows) {
  const std::size_t rowBytes = std::size_t{4} * m_format.width;
  if (m_format.bytesPerPixel == 3) {
    for (std::uint32_t i = 0; i < count; ++i, rows += m_format.rowStride) {
      ExpandBgrRow(rows, ColorRow(fileRow + i), m_format.width);
      if (m_withAlpha) std::memset(AlphaRow(fileRow + i), 255, rowBytes);
    }
    return;
  }
  const std::uint32_t band = RowsPerBand(m_format, count);
  for (std::uint32_t done = 0; done < count; done += band) {
    const std::uint32_t n = std::min(band, count - done);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::memcpy(ColorRow(fileRow + done + i), rows + (done + i) * m_format.rowStride, rowBytes);
    }
    CompletePlacedRows(fileRow + done, n);
  }
}

// Most writers of 32-bit BMPs leave the fourth byte unused, all zero: such a
// picture is meant opaque, not invisible. One non-zero fourth byte anywhere
// makes every pixel keep its own.
void SourceImageBuilder::CompletePlacedRows(std::uint32_t fileRow, std::uint32_t count) {
  if (!m_alphaSeen && AnyAlpha(fileRow, count)) {
    m_alphaSeen = true;
    RestoreZeroAlpha(fileRow);
  }
  const std::size_t rowBytes = std::size_t{4} * m_format.width;
  for (std::uint32_t i = fileRow; i < fileRow + count; ++i) {
    if (m_alphaSeen) {
      const bool full = m_withAlpha ? SpreadAlphaRow(ColorRow(i), AlphaRow(i), m_format.width)
                                    : AllAlphaFull(ColorRow(i), m_format.width);
      if (!full) m_allAlphaFull = false;
    } else {
      SetAlphaBytes(ColorRow(i), m_format.width, 255);
      if (m_withAlpha) std::memset(AlphaRow(i), 255, rowBytes);
    }
  }
}

bool SourceImageBuilder::AnyAlpha(std::uint32_t fileRow, std::uint32_t count) {
  for (std::uint32_t i = fileRow; i < fileRow + count; ++i) {
    if (AnyAlphaByte(ColorRow(i), m_format.width)) return true;
  }
  return false;
}

// The first `rows` file rows were built opaque; they go back to alpha 0.
void SourceImageBuilder::RestoreZeroAlpha(std::uint32_t rows) {
  for (std::uint32_t i = 0; i < rows; ++i) {
    SetAlphaBytes(ColorRow(i), m_format.width, 0);
    if (m_withAlpha) std::memset(AlphaRow(i), 0, std::size_t{4} * m_format.width);
  }
}

void SourceImageBuilder::Finish(ByteBuffer& colorBmp, std::int32_t& colorBmpSize,
                                ByteBuffer& alphaBmp, std::int32_t& alphaBmpSize) {
  colorBmpSize = static_cast<std::int32_t>(m_format.imageSize);
  alphaBmpSize = m_withAlpha ? colorBmpSize : 0;
  colorBmp = std::move(m_color);
  alphaBmp = std::move(m_alpha);
}

}  // namespace visage
