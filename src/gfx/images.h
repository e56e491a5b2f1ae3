#pragma once
// The two picture formats of catalogue graphics and the colour rules of the back buffer.
// Paletted images ("QRM8BMP"): a 20-byte header, 8192 stored 5-6-5 colours and one palette index
// per pixel. Windows bitmaps: uncompressed, bottom-up, 8, 15/16 or 24 bits per pixel.
#include "platform/surfaces.h"

#include <cstddef>
#include <cstdint>

namespace gfx {

constexpr size_t kPalettedHeaderSize = 20;
constexpr size_t kPalettedColourBytes = 16384;
constexpr size_t kPalettedPixelOffset = kPalettedHeaderSize + kPalettedColourBytes;  // 16404
constexpr int kDrawingPalette = 1024;  // palette 4 of block 0: colours 1024-1279
constexpr size_t kBitmapHeadersSize = 54;
constexpr uint32_t kBitmapInfoHeaderSize = 40;

// A colour from 8-bit components in the back buffer's format.
inline uint16_t buildColour(int r, int g, int b, bool rgb555) {
    return rgb555 ? static_cast<uint16_t>(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                  : static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint16_t rgb565To555(uint16_t v) { return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x001F)); }
inline uint16_t rgb555To565(uint16_t v) { return static_cast<uint16_t>(((v & 0x7FE0) << 1) | (v & 0x001F)); }
// The colour key from 5-bit components: magenta (31, 0, 31) gives 0xF81F or 0xFC1F.
inline uint16_t colourKeyValue(int r, int g, int b, bool rgb555) {
    return rgb555 ? static_cast<uint16_t>(((r | 32) << 10) | (g << 5) | b) : static_cast<uint16_t>((r << 11) | (g << 6) | b);
}
inline uint16_t magentaKey(bool rgb555) { return rgb555 ? 0xFC1F : 0xF81F; }

struct PalettedHeader {
    int width = 0;
    int height = 0;
    uint8_t remapFirst = 0;
    uint8_t remapLast = 0;
};

// The header of a paletted image; false for a short header or another magic.
bool readPalettedHeader(const uint8_t* data, size_t size, PalettedHeader& out);
inline size_t palettedImageBytes(const PalettedHeader& header) {
    return kPalettedPixelOffset + static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
}
// Colour number n of a stored image block (little-endian u16 after the header).
inline uint16_t palettedColour(const uint8_t* block, int n) {
    const uint8_t* p = block + kPalettedHeaderSize + static_cast<size_t>(n) * 2;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// Rewrites the 8192 stored colours of a block for a 5-5-5 back buffer.
void convertPaletteTo555(uint8_t* block);

struct BitmapInfo {
    uint32_t fileSize = 0;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    size_t tableBytes = 0;  // 1024 for 8 bits
    size_t rowBytes = 0;
};

// The two headers of a Windows bitmap (54 bytes). False when they are not a picture this reader
// can convert: no "BM", a size below the headers, an information header other than the 40-byte
// one, any compression (RLE8, RLE4, bit fields), a width or height outside 1-16384 (bottom-up
// rows only), a bit count other than 8, 15, 16 or 24, pixels that do not follow the headers and
// colour table directly, or a file size too small for the colour table and rows.
bool readBitmapHeaders(const uint8_t* data, size_t size, BitmapInfo& out);

// Converts the data after the headers (colour table and rows, at least tableBytes + rowBytes *
// height bytes) into 16-bit pixels: top row first at `pixels`, rows `pitchBytes` apart. 15- and
// 16-bit words are rewritten in place in `data` on a 5-6-5 back buffer.
void convertBitmapPixels(const BitmapInfo& info, uint8_t* data, uint16_t* pixels, int pitchBytes, bool rgb555);

}  // namespace gfx
