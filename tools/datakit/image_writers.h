#pragma once
// Writes the picture formats of catalogue graphics: paletted images ("QRM8BMP") and
// uncompressed Windows bitmaps of 8, 16 and 24 bits per pixel. Pixels are given top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// colours: up to 8192 stored 5-6-5 colours (missing ones are 0); pixels: width * height
// palette indexes. The program draws with colours 1024-1279.
std::vector<uint8_t> palettedImageBytes(int width, int height, const std::vector<uint16_t>& colours,
                                        const std::vector<uint8_t>& pixels, uint8_t remapFirst = 0, uint8_t remapLast = 0);
// 8192 colours of which 1024 + i is the given drawing colour i (up to 256 given).
std::vector<uint16_t> drawingPalette(const std::vector<uint16_t>& colours);

// table: up to 256 colours as 0xRRGGBB; indexes: width * height.
std::vector<uint8_t> bitmap8Bytes(int width, int height, const std::vector<uint32_t>& table, const std::vector<uint8_t>& indexes);
// words: width * height 16-bit values as stored (5-5-5).
std::vector<uint8_t> bitmap16Bytes(int width, int height, const std::vector<uint16_t>& words);
// rgb: width * height colours as 0xRRGGBB.
std::vector<uint8_t> bitmap24Bytes(int width, int height, const std::vector<uint32_t>& rgb);

}  // namespace datakit
