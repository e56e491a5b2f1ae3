#include "datakit/fog_picture_writer.h"

#include "datakit/image_writers.h"
#include "view/fog_map.h"

#include <algorithm>

namespace datakit {

namespace {

// Ring positions clockwise from the top-left tile; the centre is position 8.
constexpr int kRingX[9] = {0, 1, 2, 2, 2, 1, 0, 0, 1};
constexpr int kRingY[9] = {0, 0, 0, 1, 2, 2, 2, 1, 1};

// Half the window over which the border between covered and clear tiles is softened.
constexpr int kSoftX = 12;
constexpr int kSoftY = 9;

uint8_t mirrorPositions(uint8_t positions, bool mirrorX, bool mirrorY) {
    uint8_t out = 0;
    for (int p = 0; p < 8; ++p) {
        if (!(positions >> p & 1)) continue;
        const int x = mirrorX ? 2 - kRingX[p] : kRingX[p];
        const int y = mirrorY ? 2 - kRingY[p] : kRingY[p];
        out = static_cast<uint8_t>(out | 1 << fogRingPosition(x, y));
    }
    return out;
}

}  // namespace

std::string fogPictureName(int index) {
    static const char* const kNames[kFogPictures] = {"fog1", "fog2", "fog3", "fog4", "fog5", "fog6",
                                                     "fog7", "fog8", "fog9", "fogA", "fogB"};
    return index >= 0 && index < kFogPictures ? kNames[index] : "";
}

uint8_t fogRunPositions(int start, int end) {
    uint8_t positions = 0;
    for (int p = start & 7; p != (end & 7); p = (p + 1) & 7) positions = static_cast<uint8_t>(positions | 1 << p);
    return positions;
}

uint8_t fogPictureCoveredRing(int index) {
    if (index == 10) return 0xFF;
    for (int start = 0; start < 8; ++start) {
        for (int end = 0; end < 8; ++end) {
            const int code = view::FogMap::fogRunCode(start, end);
            if (code < 0) continue;
            const view::FogPieceEntry use = view::FogMap::fogPieceEntryOf(code);
            if (use.picture != index) continue;
            // Mirroring is its own inverse; the inverted use shades the picture's complement.
            const uint8_t plain = mirrorPositions(fogRunPositions(start, end), use.mirrorX, use.mirrorY);
            return use.inverted ? static_cast<uint8_t>(~plain) : plain;
        }
    }
    return 0;
}

int fogRingPosition(int tileX, int tileY) {
    for (int p = 0; p < 9; ++p) {
        if (kRingX[p] == tileX && kRingY[p] == tileY) return p;
    }
    return 8;
}

std::vector<uint8_t> fogPicturePixels(int index) {
    constexpr int kW = kFogPictureWidth, kH = kFogPictureHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH, kFogShadeCovered);
    if (index < 0 || index >= kFogPictures - 1) return pixels;  // fogB: all covered
    const uint8_t ring = fogPictureCoveredRing(index);
    int coveredCount = 0;
    for (int p = 0; p < 8; ++p) coveredCount += ring >> p & 1;
    // The centre is not looked at when pieces are chosen; it follows the larger part of the ring.
    const auto clearAt = [&](int x, int y) {
        const int p = fogRingPosition(std::clamp(x, 0, kW - 1) / 32, std::clamp(y, 0, kH - 1) / 24);
        const bool covered = p == 8 ? coveredCount > 4 : (ring >> p & 1) != 0;
        return covered ? 0 : 1;
    };
    // Summed clear counts over the picture extended by the soft window (edge tiles repeated), so
    // that each value is the clear share of the window round its pixel.
    constexpr int kEw = kW + 2 * kSoftX + 1, kEh = kH + 2 * kSoftY + 1;
    std::vector<int> sums(static_cast<size_t>(kEw + 1) * (kEh + 1), 0);
    const auto at = [&](int x, int y) -> int& { return sums[static_cast<size_t>(y) * (kEw + 1) + x]; };
    for (int y = 1; y <= kEh; ++y) {
        for (int x = 1; x <= kEw; ++x) {
            at(x, y) = clearAt(x - 1 - kSoftX, y - 1 - kSoftY) + at(x - 1, y) + at(x, y - 1) - at(x - 1, y - 1);
        }
    }
    constexpr int kWindow = (2 * kSoftX + 1) * (2 * kSoftY + 1);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int clear = at(x + 2 * kSoftX + 1, y + 2 * kSoftY + 1) - at(x, y + 2 * kSoftY + 1) -
                              at(x + 2 * kSoftX + 1, y) + at(x, y);
            int value = (clear * kFogShadeClear + kWindow / 2) / kWindow;
            // A few specks of mist colour in the middle of the soft border.
            if ((value == 3 || value == 4) && (x * 5 + y * 3) % 29 == 0) value = kFogFirstColour + (x + y) % 4;
            pixels[static_cast<size_t>(y) * kW + x] = static_cast<uint8_t>(value);
        }
    }
    return pixels;
}

std::vector<uint32_t> fogPictureColours() {
    std::vector<uint32_t> colours(256, 0);
    for (uint32_t v = 0; v < 8; ++v) {
        const uint32_t grey = v * 255 / 7;
        colours[v] = grey << 16 | grey << 8 | grey;
    }
    colours[8] = 0x8C94A0;
    colours[9] = 0x9AA2AC;
    colours[10] = 0x7E8896;
    colours[11] = 0xA8ADB4;
    return colours;
}

std::vector<uint8_t> fogPictureBytes(int index) {
    return bitmap8Bytes(kFogPictureWidth, kFogPictureHeight, fogPictureColours(), fogPicturePixels(index));
}

std::vector<ArchiveEntrySource> fogPictureEntries() {
    std::vector<ArchiveEntrySource> entries;
    for (int i = 0; i < kFogPictures; ++i) {
        ArchiveEntrySource entry;
        entry.name = fogPictureName(i) + ".BMP";
        entry.data = fogPictureBytes(i);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace datakit
