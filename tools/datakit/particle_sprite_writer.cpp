// Procedural sprites of the particle bursts and the ground lights.
#include "datakit/particle_sprite_writer.h"

#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

#include <algorithm>

namespace datakit {

namespace {

constexpr int kDirections = 8;
constexpr int kDotCell = 8;
constexpr int kDotFrames = 4;
constexpr int kLightWidth = 48;
constexpr int kLightHeight = 24;
constexpr int kLightFrames = 8;

uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

// The burst colours on the demo palette's 6x6x6 cube: grey, red, green, blue, cyan, yellow, brown;
// each with a lighter core.
struct DotColour {
    const char* code;
    uint8_t rim, core;
};

const DotColour kDots[] = {
    {"EPA0", cube(4, 4, 4), cube(5, 5, 5)}, {"EPA1", cube(4, 0, 0), cube(5, 2, 2)},
    {"EPA2", cube(0, 4, 0), cube(2, 5, 2)}, {"EPA3", cube(0, 0, 3), cube(2, 2, 5)},
    {"EPA4", cube(0, 4, 4), cube(3, 5, 5)}, {"EPA5", cube(4, 4, 0), cube(5, 5, 3)},
    {"EPA6", cube(3, 2, 1), cube(4, 3, 2)},
};

gfx::AniActionRecord record(int frames, int width, int height) {
    gfx::AniActionRecord r;
    r.present = 1;
    r.frameCount = static_cast<uint8_t>(frames);
    r.hotSpotX = static_cast<int16_t>(width / 2);
    r.hotSpotY = static_cast<int16_t>(height / 2);
    r.frameWidth = static_cast<int16_t>(width);
    r.frameHeight = static_cast<int16_t>(height);
    return r;
}

// The two files of an animation whose action 0 is `frames` cells of width x height side by side,
// in `rows` rows; inside(frame, x, y) gives a cell pixel's palette index or the clear marker.
template <typename Paint>
std::vector<ArchiveEntrySource> spriteEntries(const std::string& code, int frames, int width, int height, int rows,
                                              Paint paint) {
    const int pictureWidth = frames * width, pictureHeight = rows * height;
    std::vector<uint8_t> pixels(static_cast<size_t>(pictureWidth) * static_cast<size_t>(pictureHeight), gfx::kRunMarker);
    for (int row = 0; row < rows; ++row)
        for (int frame = 0; frame < frames; ++frame)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[static_cast<size_t>(row * height + y) * static_cast<size_t>(pictureWidth) +
                           static_cast<size_t>(frame * width + x)] = paint(frame, x, y);
    gfx::AniHeader header;
    header.actions[0] = record(frames, width, height);
    ArchiveEntrySource ani{code + ".ANI", aniHeaderBytes(header)};
    ArchiveEntrySource picture{code + gfx::actionSuffix(0) + ".RLE",
                               rleFrameFileBytes(pictureWidth, pictureHeight, pixels, false, demoLightingPalettes())};
    ani.verify = picture.verify = false;
    return {std::move(ani), std::move(picture)};
}

}  // namespace

std::vector<ArchiveEntrySource> demoParticleSpriteEntries(const std::string& code) {
    for (const DotColour& dot : kDots) {
        if (code != dot.code) continue;
        // A dot that swells and shrinks over its four frames.
        return spriteEntries(code, kDotFrames, kDotCell, kDotCell, kDirections, [&dot](int frame, int x, int y) {
            const int radius = 2 + (frame == 1 || frame == 2 ? 1 : 0);
            const int dx = 2 * x + 1 - kDotCell, dy = 2 * y + 1 - kDotCell;
            const int d = dx * dx + dy * dy;
            if (d > 4 * radius * radius) return gfx::kRunMarker;
            return d <= 4 ? dot.core : dot.rim;
        });
    }
    if (code == "ELIT") {
        // A flat ellipse of warm light, larger and with a brighter core at higher frames.
        return spriteEntries(code, kLightFrames, kLightWidth, kLightHeight, 1, [](int frame, int x, int y) {
            const double rx = 6.0 + 2.5 * frame, ry = rx / 2;
            const double dx = (x + 0.5 - kLightWidth / 2.0) / rx, dy = (y + 0.5 - kLightHeight / 2.0) / ry;
            const double d = dx * dx + dy * dy;
            if (d > 1.0) return gfx::kRunMarker;
            return d < 0.3 ? cube(5, 5, std::min(2 + frame / 3, 4)) : cube(5, 4, 1);
        });
    }
    return {};
}

const std::vector<std::string>& demoParticleSpriteCodes() {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> list;
        for (const DotColour& dot : kDots) list.emplace_back(dot.code);
        list.emplace_back("ELIT");
        return list;
    }();
    return codes;
}

}  // namespace datakit
