// Procedural boxes of the message lines: a dark panel with a two-pixel border in the team colour
// ramp, so a line shows its player's colour.
#include "datakit/message_sprite_writer.h"

#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace datakit {

namespace {

constexpr int kBoxWidth = 480, kBoxHeight = 30;
constexpr uint8_t kPanel = 216;       // the darkest grey of the demo palettes
constexpr uint8_t kRampOuter = 236;   // bright end of the team colour ramp
constexpr uint8_t kRampInner = 228;   // darker end
constexpr uint8_t kClear = gfx::kRunMarker;

// The shape of each box: the panel's width (the rest of the 480 pixels stays clear) and whether
// a small diamond in the ramp marks the start of a left-aligned text.
struct BoxShape {
    const char* code;
    int panelWidth;
    bool marker;
};
constexpr BoxShape kShapes[] = {
    {"ETX0", 480, false},  // a notice centred on the box
    {"ETX1", 480, true},   // a player's line and the chat being typed
    {"ETX2", 320, false},  // a notice centred on the box's left part
    {"ETX3", 480, true},
};

std::vector<uint8_t> boxPixels(const BoxShape& shape) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kBoxWidth) * kBoxHeight, kClear);
    const auto put = [&pixels](int x, int y, uint8_t c) { pixels[static_cast<size_t>(y) * kBoxWidth + static_cast<size_t>(x)] = c; };
    const int right = shape.panelWidth - 1, bottom = kBoxHeight - 1;
    for (int y = 0; y < kBoxHeight; ++y) {
        for (int x = 0; x < shape.panelWidth; ++x) {
            const int edge = std::min(std::min(x, right - x), std::min(y, bottom - y));
            put(x, y, edge == 0 ? kRampOuter : edge == 1 ? kRampInner : kPanel);
        }
    }
    if (shape.marker) {
        // A diamond of radius 5 centred at (15, 15), shaded down the ramp toward its rim.
        for (int y = 10; y <= 20; ++y)
            for (int x = 10; x <= 20; ++x) {
                const int d = std::abs(x - 15) + std::abs(y - 15);
                if (d <= 5) put(x, y, static_cast<uint8_t>(kRampInner + (5 - d) * 2));
            }
    }
    return pixels;
}

}  // namespace

std::vector<ArchiveEntrySource> demoMessageLineSpriteEntries(const std::string& code) {
    for (const BoxShape& shape : kShapes) {
        if (code != shape.code) continue;
        gfx::AniHeader header;
        gfx::AniActionRecord& r = header.actions[0];
        r.present = 1;
        r.frameCount = 1;
        r.hotSpotX = r.hotSpotY = 0;  // drawn by its top-left corner
        r.frameWidth = kBoxWidth;
        r.frameHeight = kBoxHeight;
        ArchiveEntrySource ani{code + ".ANI", aniHeaderBytes(header)};
        ArchiveEntrySource picture{code + ".RLE",
                                   rleFrameFileBytes(kBoxWidth, kBoxHeight, boxPixels(shape), false, demoLightingPalettes())};
        ani.verify = picture.verify = false;
        return {std::move(ani), std::move(picture)};
    }
    return {};
}

const std::vector<std::string>& demoMessageLineSpriteCodes() {
    static const std::vector<std::string> codes = {"ETX0", "ETX1", "ETX2", "ETX3"};
    return codes;
}

}  // namespace datakit
