/*
 * Turns a grid of pixels into an uncompressed truecolour PNG held in memory, then saves it in a
 * single write. The rows are laid out as raw scanlines and wrapped in a zlib stream of stored
 * blocks, so no compression library is needed. The header, that stream and the end marker then
 * pass through one helper that adds length and checksum.
 */
#pragma once
// Screenshots of window tests written as PNG pictures for a person to look at.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// A PNG picture of 24-bit pixels (0xRRGGBB), its image data in stored deflate blocks.
class PngFile {
public:
    // `pixels` holds the rows from the top down and needs at least width * height entries; the
    // size is not checked.
    static bool write(const std::string& path, int width, int height, const std::vector<int64_t>& pixels) {
        std::vector<uint8_t> raw;
        for (int y = 0; y < height; ++y) {
            // A PNG scanline starts with its filter type; 0 means the bytes follow unfiltered.
            raw.push_back(0);
            for (int x = 0; x < width; ++x) {
                const int64_t c = pixels[static_cast<size_t>(y * width + x)];
                // Negative values have no colour and come out black.
                const uint32_t rgb = c < 0 ? 0 : static_cast<uint32_t>(c);
                raw.insert(raw.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
            }
        }
        std::vector<uint8_t> zlib{0x78, 0x01};
        // A stored block holds at most 65535 bytes, so longer data is split and the last block
        // carries the final flag. The test for `at == 0` lets empty data still produce one final
        // block.
        for (size_t at = 0; at < raw.size() || at == 0;) {
            const size_t n = std::min<size_t>(65535, raw.size() - at);
            const bool last = at + n == raw.size();
            // Length and its complement go low byte first: 30100 bytes (0x7594) give 94 75 6B 8A.
            zlib.insert(zlib.end(), {static_cast<uint8_t>(last ? 1 : 0), static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                                     static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
            zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
            if (last) break;
        }
        // Adler-32 of the uncompressed bytes, which ends a zlib stream. One black pixel is four
        // zero bytes, leaving a = 1 and b = 4, so 0x00040001.
        uint32_t a = 1, b = 0;
        for (uint8_t byte : raw) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        big32(zlib, b << 16 | a);
        std::vector<uint8_t> header;
        big32(header, static_cast<uint32_t>(width));
        big32(header, static_cast<uint32_t>(height));
        header.insert(header.end(), {8, 2, 0, 0, 0});
        std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        chunk(out, "IHDR", header);
        chunk(out, "IDAT", zlib);
        chunk(out, "IEND", {});
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return file.good();
    }

private:
    static void big32(std::vector<uint8_t>& out, uint32_t v) {
        out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    static void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
        big32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        // The checksum covers the chunk's type and data but not its length, hence the joined body.
        uint32_t crc = 0xFFFFFFFFu;
        for (uint8_t byte : body) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        out.insert(out.end(), body.begin(), body.end());
        big32(out, ~crc);
    }
};

}  // namespace testsupport
