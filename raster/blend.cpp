/*
 * Copies or blends one row of 4-byte pixels onto a straight-alpha target. The copy functions
 * replace the target, and two of them use AVX2 for blocks of eight pixels with a scalar loop for
 * the rest. The blend functions take shortcuts for opaque or transparent pixels and leave the
 * general case to Over, which wants premultiplied colour. Source and target rows must both hold
 * `count` pixels.
 */
#include "raster/blend.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "raster/resample_job.h"

namespace visage::raster {
namespace {

using resample::UseAvx2;

// Capping before adding the half keeps 255.4 at 255; the cast then truncates. Inputs are expected
// to be non-negative.
std::uint8_t Round(float v) { return static_cast<std::uint8_t>(std::min(v, 255.0f) + 0.5f); }

// Source-over of a premultiplied colour (on the 0..255 scale) with alpha
// `alpha` onto one straight-alpha pixel.
void Over(const float colour[3], int alpha, std::uint8_t* target) {
  const float rest = static_cast<float>(255 - alpha) / 255.0f;
  const float under = static_cast<float>(target[3]) * rest;  // what shows through, 0..255
  const float outAlpha = static_cast<float>(alpha) + under;
  // Both pixels are fully transparent here, and the division below would be by zero.
  if (outAlpha <= 0.0f) {
    return;
  }
  for (int c = 0; c < 3; ++c) {
    // The target colour is premultiplied by its visible share, added, and divided by the new
    // alpha. With alpha 128, colour 100 and an opaque target of 200: under is 127, the sum is 100
    // + 99.6, outAlpha is 255, and the result rounds to 200.
    const float premultiplied = colour[c] + static_cast<float>(target[c]) * under / 255.0f;
    target[c] = Round(premultiplied * 255.0f / outAlpha);
  }
  target[3] = Round(outAlpha);
}

// Eight pixels a step with AVX2; each returns how many pixels it did.
[[gnu::target("avx2")]] int CopyIgnoringAlphaAvx2(const std::uint8_t* source, int count,
                                                  std::uint8_t* target) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i),
                        _mm256_or_si256(pixels, opaque));
  }
  return i;
}

[[gnu::target("avx2")]] int CopyAlphaAsGrayAvx2(const std::uint8_t* source, int count,
                                                std::uint8_t* target) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // Alpha is the top byte of each little-endian pixel. Shifted down and spread, 0x80 becomes
    // 0x00808080, and the opaque mask makes it 0xFF808080.
    const __m256i alpha =
        _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i)), 24);
    const __m256i gray = _mm256_or_si256(
        alpha, _mm256_or_si256(_mm256_slli_epi32(alpha, 8), _mm256_slli_epi32(alpha, 16)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i), _mm256_or_si256(gray, opaque));
  }
  return i;
}

}  // namespace

// Alpha is copied as it stands, so the source row must already be opaque for the result to be.
void CopyOpaqueRow(const std::uint8_t* source, int count, std::uint8_t* target) {
  std::memcpy(target, source, static_cast<std::size_t>(count) * 4);
}

void CopyIgnoringAlphaRow(const std::uint8_t* source, int count, std::uint8_t* target) {
  // The scalar loop starts where AVX2 stopped: of 19 pixels it does the last 3, or all 19 when
  // AVX2 is not used.
  for (int i = UseAvx2() ? CopyIgnoringAlphaAvx2(source, count, target) : 0; i < count; ++i) {
    std::memcpy(target + 4 * i, source + 4 * i, 3);
    target[4 * i + 3] = 255;
  }
}

void CopyAlphaAsGrayRow(const std::uint8_t* source, int count, std::uint8_t* target) {
  for (int i = UseAvx2() ? CopyAlphaAsGrayAvx2(source, count, target) : 0; i < count; ++i) {
    target[4 * i] = target[4 * i + 1] = target[4 * i + 2] = source[4 * i + 3];
    target[4 * i + 3] = 255;
  }
}

void BlendPremultipliedRow(const std::uint8_t* source, int count, std::uint8_t* target) {
  for (int i = 0; i < count; ++i, source += 4, target += 4) {
    const int alpha = source[3];
    if (alpha == 255) {
      std::memcpy(target, source, 4);
    } else if (alpha != 0 && target[3] == 0) {
      // Nothing lies beneath, so the colour is only un-premultiplied, with half of alpha added for
      // rounding: 64 at alpha 128 gives 16384 / 128 = 128. The cap handles a colour above its
      // alpha, as 200 at alpha 100 would give 510.
      for (int c = 0; c < 3; ++c) {
        target[c] = static_cast<std::uint8_t>(std::min(255, (source[c] * 255 + alpha / 2) / alpha));
      }
      target[3] = static_cast<std::uint8_t>(alpha);
    } else if (alpha != 0) {
      const float colour[3] = {static_cast<float>(source[0]), static_cast<float>(source[1]),
                               static_cast<float>(source[2])};
      Over(colour, alpha, target);
    }
  }
}

void BlendStraightRow(const std::uint8_t* source, int count, std::uint8_t* target) {
  for (int i = 0; i < count; ++i, source += 4, target += 4) {
    const int alpha = source[3];
    // Source and target are both straight, so over a transparent target the pixel can be copied
    // whole, partial alpha included. A source alpha of 0 leaves the target untouched.
    if (alpha == 255 || (alpha != 0 && target[3] == 0)) {
      std::memcpy(target, source, 4);
    } else if (alpha != 0) {
      // Over takes premultiplied colour, so the straight colour is scaled by its alpha first.
      const float scale = static_cast<float>(alpha) / 255.0f;
      const float colour[3] = {source[0] * scale, source[1] * scale, source[2] * scale};
      Over(colour, alpha, target);
    }
  }
}

}  // namespace visage::raster
