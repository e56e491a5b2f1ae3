// Which Windows bitmap headers the reader takes: only the plain form whose rows it converts.
#include "datakit/image_writers.h"
#include "gfx/images.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Writes the value little-endian over four existing bytes: 124 becomes 7C 00 00 00. The vector is
// not grown, so at + 3 must lie inside it.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Byte offsets from the start of the file. The info header follows the 14-byte file header, and
// its compression field lies 16 bytes in, hence 30.
constexpr size_t kPixelOffset = 10, kInfoSize = 14, kCompression = 30;

TEST(BitmapHeaders, OnlyUncompressedFilesWithTheFortyByteHeaderAreRead) {
    struct Case {
        const char* name;
        int bits;
        std::function<void(std::vector<uint8_t>&)> patch;
        bool accepted;
    };
    // A patch changes one header field and leaves the rest of the file as written, so a refusal
    // can only come from that field. Offset 54 + 64 is the 14 + 40 header bytes plus 16 palette
    // entries of 4 bytes; 58 leaves 4 bytes between headers and pixels.
    const Case cases[] = {
        {"plain 8 bits", 8, [](std::vector<uint8_t>&) {}, true},
        {"plain 16 bits", 16, [](std::vector<uint8_t>&) {}, true},
        {"plain 24 bits", 24, [](std::vector<uint8_t>&) {}, true},
        {"RLE8", 8, [](std::vector<uint8_t>& b) { putU32(b, kCompression, 1); }, false},
        {"RLE4", 8, [](std::vector<uint8_t>& b) { putU32(b, kCompression, 2); }, false},
        {"16-bit bit fields", 16, [](std::vector<uint8_t>& b) { putU32(b, kCompression, 3); }, false},
        {"124-byte header", 24, [](std::vector<uint8_t>& b) { putU32(b, kInfoSize, 124); }, false},
        {"12-byte header", 24, [](std::vector<uint8_t>& b) { putU32(b, kInfoSize, 12); }, false},
        {"16-colour table", 8, [](std::vector<uint8_t>& b) { putU32(b, kPixelOffset, 54 + 64); }, false},
        {"pixels after a gap", 24, [](std::vector<uint8_t>& b) { putU32(b, kPixelOffset, 58); }, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bits == 8    ? datakit::bitmap8Bytes(2, 2, {0x102030}, {0, 0, 0, 0})
                                     : c.bits == 16 ? datakit::bitmap16Bytes(2, 2, {1, 2, 3, 4})
                                                    : datakit::bitmap24Bytes(2, 2, {1, 2, 3, 4});
        c.patch(bytes);
        gfx::BitmapInfo info;
        EXPECT_EQ(gfx::readBitmapHeaders(bytes.data(), bytes.size(), info), c.accepted) << c.name;
    }
}

}  // namespace
