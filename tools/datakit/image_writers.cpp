/*
 * Encodes pixels held in memory, row by row from the top, as image files: a paletted format with
 * its own header, and bitmaps of 8, 16 and 24 bits. The three bitmap functions work out a padded
 * row length, pass it to the shared header writer, and then write the rows from the bottom up.
 */
#include "datakit/image_writers.h"

#include "platform/byte_io.h"

#include <cstring>

namespace datakit {

// The header is 20 bytes, then come 8192 colours of two bytes and one byte per pixel, so a 10 by
// 10 image takes 16504 bytes. Short colour or pixel lists are filled up with zeros and surplus
// values are dropped. Width and height must fit in 16 bits.
std::vector<uint8_t> palettedImageBytes(int width, int height, const std::vector<uint16_t>& colours,
                                        const std::vector<uint8_t>& pixels, uint8_t remapFirst, uint8_t remapLast) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    for (char c : std::string("QRM8BMP")) out.u8(static_cast<uint8_t>(c));
    out.u8(0);
    out.u16(static_cast<uint16_t>(width));
    out.u16(static_cast<uint16_t>(height));
    out.u16(0);
    out.u8(remapFirst);
    out.u8(0);
    out.u8(remapLast);
    for (int i = 0; i < 3; ++i) out.u8(0);
    for (size_t i = 0; i < 8192; ++i) out.u16(i < colours.size() ? colours[i] : 0);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) out.u8(i < pixels.size() ? pixels[i] : 0);
    return bytes;
}

// Places up to 256 colours from entry 1024 on, so colour 3 lands at 1027; the other entries stay
// 0.
std::vector<uint16_t> drawingPalette(const std::vector<uint16_t>& colours) {
    std::vector<uint16_t> all(8192, 0);
    for (size_t i = 0; i < colours.size() && i < 256; ++i) all[1024 + i] = colours[i];
    return all;
}

namespace {

// The two headers of a bottom-up, uncompressed bitmap.
void headers(platform::ByteWriter& out, int width, int height, int bits, uint32_t tableBytes, uint32_t rowBytes) {
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
    out.u8('B');
    out.u8('M');
    // The two headers take 14 and 40 bytes. A 64 by 64 bitmap of 24 bits has 12288 data bytes and
    // a total of 12342.
    out.u32(54 + tableBytes + dataBytes);
    out.u32(0);
    out.u32(54 + tableBytes);
    out.u32(40);
    out.i32(width);
    out.i32(height);
    out.u16(1);
    out.u16(static_cast<uint16_t>(bits));
    out.u32(0);
    out.u32(dataBytes);
    out.i32(2835);
    out.i32(2835);
    out.u32(tableBytes ? 256 : 0);
    out.u32(0);
}

void pad(platform::ByteWriter& out, size_t count) {
    for (size_t i = 0; i < count; ++i) out.u8(0);
}

}  // namespace

std::vector<uint8_t> bitmap8Bytes(int width, int height, const std::vector<uint32_t>& table, const std::vector<uint8_t>& indexes) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // Rows are padded to a multiple of four: a width of 5 gives 5 + 3 = 8, a width of 8 adds
    // nothing.
    const uint32_t rowBytes = static_cast<uint32_t>(width + ((-width) & 3));
    headers(out, width, height, 8, 1024, rowBytes);
    for (size_t i = 0; i < 256; ++i) {
        // A short table is filled up with black. The pixel list gets no such filling and must hold
        // width times height values.
        const uint32_t c = i < table.size() ? table[i] : 0;
        out.u8(static_cast<uint8_t>(c));
        out.u8(static_cast<uint8_t>(c >> 8));
        out.u8(static_cast<uint8_t>(c >> 16));
        out.u8(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) out.u8(indexes[static_cast<size_t>(y) * width + x]);
        pad(out, rowBytes - static_cast<uint32_t>(width));
    }
    return bytes;
}

std::vector<uint8_t> bitmap16Bytes(int width, int height, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // Rounds up to a multiple of four: 3 pixels are 6 bytes and take 8.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 2 + 3) & ~3u;
    headers(out, width, height, 16, 0, rowBytes);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) out.u16(words[static_cast<size_t>(y) * width + x]);
        pad(out, rowBytes - static_cast<uint32_t>(width) * 2);
    }
    return bytes;
}

std::vector<uint8_t> bitmap24Bytes(int width, int height, const std::vector<uint32_t>& rgb) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // Three bytes per pixel plus the width's remainder by four is always a multiple of four: 242
    // pixels give 726 + 2 = 728.
    const uint32_t rowBytes = static_cast<uint32_t>(width * 3 + (width & 3));
    headers(out, width, height, 24, 0, rowBytes);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = rgb[static_cast<size_t>(y) * width + x];
            // The format stores blue first, so 0xE0C080 goes out as 80, C0, E0.
            out.u8(static_cast<uint8_t>(c));
            out.u8(static_cast<uint8_t>(c >> 8));
            out.u8(static_cast<uint8_t>(c >> 16));
        }
        pad(out, rowBytes - static_cast<uint32_t>(width) * 3);
    }
    return bytes;
}

}  // namespace datakit
