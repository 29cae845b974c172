#pragma once

#include <array>
#include <cstdint>

namespace visage {

inline constexpr int kBmpHeaderSize = 54;

// The complete header of a 256 x 256, 32 bits per pixel, uncompressed BMP.
// Images built from it copy it and set their own size fields.
inline constexpr std::array<std::uint8_t, kBmpHeaderSize> kBmpHeaderTemplate = {
    'B',  'M',               // signature
    0x36, 0x00, 0x04, 0x00,  // file size 262198
    0x00, 0x00, 0x00, 0x00,  // reserved
    0x36, 0x00, 0x00, 0x00,  // pixel data offset 54
    0x28, 0x00, 0x00, 0x00,  // information header size 40
    0x00, 0x01, 0x00, 0x00,  // width 256
    0x00, 0x01, 0x00, 0x00,  // height 256
    0x01, 0x00,              // planes
    0x20, 0x00,              // bits per pixel
    0x00, 0x00, 0x00, 0x00,  // compression: none
    0x00, 0x00, 0x00, 0x00,  // pixel data size
    0xC4, 0x0E, 0x00, 0x00,  // 3780 pixels per metre
    0xC4, 0x0E, 0x00, 0x00,  // 3780 pixels per metre
    0x00, 0x00, 0x00, 0x00,  // colours used
    0x00, 0x00, 0x00, 0x00,  // important colours
};

// Copies the template to `out` and sets the file size, width and height fields.
void WriteBmpHeader(std::uint8_t* out, std::uint32_t fileSize, std::int32_t width,
                    std::int32_t heightField);

}  // namespace visage
