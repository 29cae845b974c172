#pragma once

#include <cstdint>

namespace visage::raster {

// Source-over of `count` pixels onto a row of a straight-alpha bitmap.

// Opaque source pixels: they replace what lies under them.
void CopyOpaqueRow(const std::uint8_t* source, int count, std::uint8_t* target);

// Premultiplied source pixels, as the resampler makes them.
void BlendPremultipliedRow(const std::uint8_t* source, int count, std::uint8_t* target);

// Straight-alpha source pixels, as a bitmap holds them.
void BlendStraightRow(const std::uint8_t* source, int count, std::uint8_t* target);

// Opaque source pixels whose fourth byte plays no part.
void CopyIgnoringAlphaRow(const std::uint8_t* source, int count, std::uint8_t* target);

// Each pixel's fourth byte as an opaque gray pixel.
void CopyAlphaAsGrayRow(const std::uint8_t* source, int count, std::uint8_t* target);

}  // namespace visage::raster
