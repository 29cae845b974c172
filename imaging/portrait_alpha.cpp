/*
 * Writes the alpha bytes of BGRA pixels from a gray mask, taken alone, multiplied by another
 * canvas's green byte, or limited to a rectangle. Where the CPU has AVX2, a helper handles blocks
 * of eight pixels and returns how many it did; a scalar loop continues from that count. Both paths
 * give the same bytes, so a change to one must be matched in the other.
 */
#include "imaging/portrait_alpha.h"

#include <immintrin.h>

#include <algorithm>

#include "imaging/cpu_features.h"

namespace visage {
namespace {

// Eight pixels a step with AVX2. Each step reads 32 bytes of the mask from
// its 24: `Steps` keeps every read inside the mask.
std::size_t Steps(std::size_t pixels) { return pixels >= 11 ? (pixels - 3) / 8 : 0; }

// Byte `channel` of eight 3-byte mask pixels, each moved to the top byte of
// its 32-bit lane.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i MaskBytesOnTop(const std::uint8_t* mask,
                                                                          int channel) {
  const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask));
  // The byte shuffle below cannot cross 128-bit halves. This puts bytes 0 to 11 (pixels 0 to 3) at
  // the start of the low half and bytes 12 to 23 (pixels 4 to 7) at the start of the high half.
  const __m256i placed = _mm256_permutevar8x32_epi32(in, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
  const char c = static_cast<char>(channel);
  // A shuffle index with its top bit set writes a zero byte.
  const char n = -1;
  // For channel 1, each half takes its bytes 1, 4, 7 and 10.
  const __m256i pick = _mm256_setr_epi8(
      n, n, n, c, n, n, n, static_cast<char>(3 + c), n, n, n, static_cast<char>(6 + c), n, n, n,
      static_cast<char>(9 + c),  //
      n, n, n, c, n, n, n, static_cast<char>(3 + c), n, n, n, static_cast<char>(6 + c), n, n, n,
      static_cast<char>(9 + c));
  return _mm256_shuffle_epi8(placed, pick);
}

// The eight BGRA pixels at `color` with their fourth bytes replaced by `top`'s.
[[gnu::target("avx2"), gnu::always_inline]] inline void StoreAlphas(std::uint8_t* color,
                                                                    __m256i top) {
  auto* at = reinterpret_cast<__m256i*>(color);
  // The lower three bytes of each lane in `top` must be zero, or the OR would change colours.
  const __m256i kept = _mm256_and_si256(_mm256_loadu_si256(at), _mm256_set1_epi32(0x00FFFFFF));
  _mm256_storeu_si256(at, _mm256_or_si256(kept, top));
}

// Byte `channel` of each mask pixel as its alpha.
[[gnu::target("avx2")]] std::size_t MaskChannelAvx2(std::uint8_t* color, const std::uint8_t* mask,
                                                    std::size_t pixels, int channel) {
  // With 11 pixels there is one step, reading 32 of the 33 mask bytes. With 10 there is none, as
  // the mask has only 30.
  const std::size_t steps = Steps(pixels);
  for (std::size_t s = 0; s < steps; ++s) {
    StoreAlphas(color + 32 * s, MaskBytesOnTop(mask + 24 * s, channel));
  }
  return 8 * steps;
}

// (mask green * alpha green) / 255, exact: for x < 65536, x / 255 is
// (x * 0x8081) >> 23.
[[gnu::target("avx2")]] std::size_t MaskTimesAlphaAvx2(std::uint8_t* color,
                                                       const std::uint8_t* alpha,
                                                       const std::uint8_t* mask,
                                                       std::size_t pixels) {
  const std::size_t steps = Steps(pixels);
  const __m256i low = _mm256_set1_epi32(0xFF);
  for (std::size_t s = 0; s < steps; ++s) {
    const __m256i m = _mm256_srli_epi32(MaskBytesOnTop(mask + 24 * s, 1), 24);
    const __m256i a = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(alpha + 32 * s)), 8),
        low);
    const __m256i product = _mm256_mullo_epi32(m, a);
    // The largest product, 65025, times 0x8081 is 2139127425, which fits in 32 bits. For mask 128
    // and alpha 200, 25600 gives 100, the same as the scalar division.
    const __m256i quotient =
        _mm256_srli_epi32(_mm256_mullo_epi32(product, _mm256_set1_epi32(0x8081)), 23);
    StoreAlphas(color + 32 * s, _mm256_slli_epi32(quotient, 24));
  }
  return 8 * steps;
}

}  // namespace

void ComposePortraitAlpha(std::uint8_t* colorPixels, const std::uint8_t* alphaPixels,
                          const std::uint8_t* mask, std::size_t pixels, AlphaRule rule) {
  if (rule == AlphaRule::kMaskAlone) {
    std::size_t i = HasAvx2() ? MaskChannelAvx2(colorPixels, mask, pixels, 0) : 0;
    for (; i < pixels; ++i) colorPixels[4 * i + 3] = mask[3 * i];
    return;
  }
  std::size_t i = HasAvx2() ? MaskTimesAlphaAvx2(colorPixels, alphaPixels, mask, pixels) : 0;
  for (; i < pixels; ++i) {
    const unsigned product = unsigned{mask[3 * i + 1]} * alphaPixels[4 * i + 1];
    colorPixels[4 * i + 3] = static_cast<std::uint8_t>(product / 255);
  }
}

void ComposeMaskWithinRect(std::uint8_t* colorPixels, const std::uint8_t* mask, int width,
                           int height, int rectWidth, int rectHeight) {
  // Clamped so that a rectangle larger than the canvas stays within each row, and a negative size
  // counts as empty.
  const int insideWidth = std::clamp(rectWidth, 0, width);
  const int insideHeight = std::clamp(rectHeight, 0, height);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* out = colorPixels + 4 * row;
    const std::uint8_t* maskRow = mask + 3 * row;
    // Rows below the rectangle have no inside pixels, so the last loop clears their alpha
    // entirely.
    const int inside = y < insideHeight ? insideWidth : 0;
    // With 20 inside pixels, AVX2 does 16 and the next loop 4; the rest of the row becomes 0.
    int x =
        HasAvx2()
            ? static_cast<int>(MaskChannelAvx2(out, maskRow, static_cast<std::size_t>(inside), 1))
            : 0;
    for (; x < inside; ++x) out[4 * x + 3] = maskRow[3 * x + 1];
    for (; x < width; ++x) out[4 * x + 3] = 0;
  }
}

}  // namespace visage
