// Procedural sprites of the demo's spell and unit effects.
#include "datakit/effect_sprite_writer.h"

#include "datakit/sprite_writer.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"

#include <cmath>
#include <cstdint>

namespace datakit {

namespace {

constexpr double kPi = 3.14159265358979;

// Each part runs from 0 to 5, so the highest index is 215 and no colour can be mistaken for the
// clear value. cube(5, 5, 2) is 212.
uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

// One row of square frames; each pixel's colour comes from shade(frame, x, y) (255: clear).
template <typename Shade>
std::vector<ArchiveEntrySource> effectFiles(const std::string& code, int size, int frames, Shade shade) {
    // The frames lie side by side in one picture: eight frames of 24 make it 192 wide.
    const int width = size * frames;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(size), gfx::kRunMarker);
    for (int frame = 0; frame < frames; ++frame)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(frame * size + x)] =
                    shade(frame, x - size / 2.0 + 0.5, y - size / 2.0 + 0.5);
    gfx::AniHeader header;
    gfx::AniActionRecord& r = header.actions[0];
    r.present = 1;
    // The count is stored in one byte, so a strip can have at most 255 frames.
    r.frameCount = static_cast<uint8_t>(frames);
    r.hotSpotX = r.hotSpotY = static_cast<int16_t>(size / 2);
    r.frameWidth = r.frameHeight = static_cast<int16_t>(size);
    ArchiveEntrySource ani{code + ".ANI", aniHeaderBytes(header)};
    ArchiveEntrySource picture{code + ".RLE", rleFrameFileBytes(width, size, pixels, false, demoLightingPalettes())};
    ani.verify = picture.verify = false;
    return {std::move(ani), std::move(picture)};
}

// A glowing ember that swells and shrinks over its eight frames (it loops).
uint8_t emberShade(int frame, double x, double y) {
    // The sine completes one turn in eight frames, so frame 7 leads back to frame 0. The radius is
    // 7 at frame 0, 9.5 at frame 2 and 4.5 at frame 6.
    const double pulse = 7.0 + 2.5 * std::sin(frame * kPi / 4);
    // The weight on y makes the ember wider than it is tall.
    const double d = std::sqrt(x * x + y * y * 1.4);
    if (d > pulse) return gfx::kRunMarker;
    return d < pulse * 0.45 ? cube(5, 5, 2) : cube(5, 2 + frame % 2, 0);
}

// Six sparks circling outward and rising around the caster.
uint8_t castShade(int frame, double x, double y) {
    const double radius = 6.0 + 2.0 * frame;
    for (int spark = 0; spark < 6; ++spark) {
        const double angle = spark * kPi / 3 + frame * 0.5;
        // Halving the sine flattens the circle to an ellipse, and subtracting the frame lifts it
        // one pixel per frame. At frame 7 the radius is 20, which still fits the 48-pixel frame.
        const double sx = radius * std::cos(angle), sy = radius * std::sin(angle) * 0.5 - frame;
        if ((x - sx) * (x - sx) + (y - sy) * (y - sy) <= 4.0) return spark % 2 ? cube(3, 4, 5) : cube(5, 5, 5);
    }
    return gfx::kRunMarker;
}

}  // namespace

// An unknown code gives an empty list. A new effect needs a branch here and an entry in
// demoEffectSpriteCodes.
std::vector<ArchiveEntrySource> demoEffectSpriteEntries(const std::string& code) {
    if (code == "EZ08") return effectFiles(code, 24, 8, emberShade);
    if (code == "EZ56") return effectFiles(code, 48, 8, castShade);
    return {};
}

const std::vector<std::string>& demoEffectSpriteCodes() {
    static const std::vector<std::string> codes = {"EZ08", "EZ56"};
    return codes;
}

}  // namespace datakit
