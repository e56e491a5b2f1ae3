// Procedural overlay graphics: dark panels with a lighter rim, resource icons, side colours, a
// small pixel font for the digits and the value icons.
#include "datakit/overlay_sprite_writer.h"

#include "datakit/frame_strip.h"
#include "datakit/image_writers.h"
#include "datakit/pixel_font.h"
#include "datakit/sprite_writer.h"

#include <cstdlib>

namespace datakit {

namespace {

constexpr uint8_t kPanel = 216;      // the darkest grey
constexpr uint8_t kRim = 220;        // a light grey
constexpr uint8_t kRimDark = 218;
constexpr uint8_t kInk = 223;        // the lightest grey, the digits
constexpr uint8_t kInkShadow = 0;    // black
constexpr uint32_t kKey = 0xFF00FF;

uint8_t cube(int r, int g, int b) { return static_cast<uint8_t>(r * 36 + g * 6 + b); }

// The resource colours (0xRRGGBB of the icons, and their cube indexes for the sprites).
struct ResourceLook {
    int r, g, b;
};
constexpr ResourceLook kResourceLooks[4] = {{5, 4, 0}, {3, 3, 4}, {3, 2, 1}, {1, 4, 5}};
// "ERIX" frames 0-3 show resources 0, 3, 1, 2 (the counters ask for frames 0, 2, 1, 3).
constexpr int kResourceOfIconFrame[4] = {0, 3, 1, 2};
constexpr ResourceLook kSideLooks[6] = {{5, 0, 0}, {0, 1, 5}, {0, 4, 0}, {5, 5, 0}, {3, 0, 4}, {5, 2, 0}};

constexpr int kBoxFrames = 16, kBoxRows = 8, kBoxWidth = 60, kBoxHeight = 20;
constexpr int kGlyphs = kPixelGlyphs, kGlyphWidth = 7, kGlyphHeight = 10;
constexpr int kInfoWidth = 500, kInfoHeight = 50;
constexpr int kIconWidth = 24, kIconHeight = 20;


// A panel of width x height with a one-pixel rim, lighter on the top and left edges.
void panel(const Plot& plot, int width, int height, uint8_t rimLight, uint8_t rimDark) {
    fillRect(plot, 0, 0, width, height, kPanel);
    fillRect(plot, 0, 0, width, 1, rimLight);
    fillRect(plot, 0, 0, 1, height, rimLight);
    fillRect(plot, 0, height - 1, width, height, rimDark);
    fillRect(plot, width - 1, 0, width, height, rimDark);
}

// A resource icon in a 14 x 14 square at (x, y): a faceted gem of the resource's colour.
void resourceIcon(const Plot& plot, int x, int y, const ResourceLook& look) {
    const uint8_t body = cube(look.r, look.g, look.b);
    const uint8_t light = cube(std::min(look.r + 1, 5), std::min(look.g + 1, 5), std::min(look.b + 1, 5));
    for (int dy = 0; dy < 14; ++dy)
        for (int dx = 0; dx < 14; ++dx) {
            const int d = std::abs(2 * dx - 13) + std::abs(2 * dy - 13);
            if (d <= 13) plot(x + dx, y + dy, d <= 5 && dx < 7 ? light : body);
        }
}

FrameStrip boxStrip() {
    FrameStrip strip(kBoxWidth, kBoxHeight, kBoxFrames, kBoxRows);
    for (int frame = 0; frame < 4; ++frame) {
        strip.draw(frame, [&](const Plot& plot) {
            panel(plot, 50, kBoxHeight, kRim, kRimDark);
            resourceIcon(plot, 4, 3, kResourceLooks[kResourceOfIconFrame[frame]]);
        });
    }
    for (int resource = 0; resource < 4; ++resource)  // the cost lines' bare icons
        strip.draw(0, [&](const Plot& plot) { resourceIcon(plot, 1, 1, kResourceLooks[resource]); }, kCostIconRows[resource]);
    strip.draw(8, [](const Plot& plot) { panel(plot, kBoxWidth, kBoxHeight, kRim, kRimDark); });
    strip.draw(9, [](const Plot& plot) { panel(plot, kBoxWidth, kBoxHeight, cube(5, 5, 2), cube(3, 3, 0)); });
    for (int side = 0; side < 6; ++side) {
        strip.draw(10 + side, [&](const Plot& plot) {
            const ResourceLook& look = kSideLooks[side];
            panel(plot, kBoxWidth, kBoxHeight, kRim, kRimDark);
            fillRect(plot, 3, 3, 19, kBoxHeight - 3, cube(look.r, look.g, look.b));
        });
    }
    return strip;
}

FrameStrip glyphStrip() {
    FrameStrip strip(kGlyphWidth, kGlyphHeight, kGlyphs);
    for (int glyph = 0; glyph < kGlyphs; ++glyph) {
        strip.draw(glyph, [&](const Plot& plot) {
            // The shadow first, one pixel down and right, then the ink over it.
            for (int pass = 0; pass < 2; ++pass)
                for (int row = 0; row < 7; ++row)
                    for (int column = 0; column < 5; ++column)
                        if (kPixelFont[glyph][row][column] == '#')
                            plot(column + 1 + (pass == 0), row + 1 + (pass == 0), pass == 0 ? kInkShadow : kInk);
        });
    }
    return strip;
}

FrameStrip infoStrip() {
    FrameStrip strip(kInfoWidth, kInfoHeight, 1);
    strip.draw(0, [](const Plot& plot) {
        panel(plot, kInfoWidth, kInfoHeight, kRim, kRimDark);
        fillRect(plot, 4, 15, kInfoWidth - 4, 16, kRimDark);  // under the first line
    });
    return strip;
}

std::vector<uint32_t> valueIconPixels() {
    const int width = kIconWidth * kValueIcons;
    std::vector<uint32_t> rgb(static_cast<size_t>(width * kIconHeight), kKey);
    const auto put = [&](int icon, int x, int y, uint32_t colour) {
        if (x < 0 || y < 0 || x >= kIconWidth || y >= kIconHeight) return;
        rgb[static_cast<size_t>(y * width + icon * kIconWidth + x)] = colour;
    };
    for (int icon = 0; icon < 4; ++icon)
        for (int y = 0; y < kIconHeight; ++y)
            for (int x = 0; x < kIconWidth; ++x)
                if (std::abs(2 * x - 23) + std::abs(2 * y - 19) <= 17) put(icon, x, y, resourceIconColour(icon));
    for (int i = 0; i < 14; ++i) {  // a sword: a blade from the lower left to the upper right, a guard
        put(4, 5 + i, 16 - i, 0xD0D0E0);
        put(4, 6 + i, 16 - i, 0xA0A0B0);
    }
    for (int i = 0; i < 7; ++i) put(4, 3 + i, 11 + i, 0x806020);
    for (int y = 3; y < 17; ++y)  // a shield narrowing to its foot
        for (int x = 5; x < 19; ++x)
            if (y < 11 || std::abs(2 * x - 23) <= 2 * (17 - y)) put(5, x, y, x == 5 || x == 18 || y == 3 ? 0xE0E0E0 : 0x3050B0);
    for (int y = 0; y < kIconHeight; ++y)  // a heart: two lobes over a point
        for (int x = 0; x < kIconWidth; ++x) {
            const int lx = x - 8, rx = x - 15, ly = y - 7;
            const bool lobes = lx * lx + ly * ly <= 16 || rx * rx + ly * ly <= 16;
            const bool point = y >= 7 && std::abs(2 * x - 23) <= 2 * (17 - y);
            if (lobes || point) put(6, x, y, 0xD02030);
        }
    for (int y = 0; y < kIconHeight; ++y)  // a star: a diamond crossed by a flatter one
        for (int x = 0; x < kIconWidth; ++x) {
            const int dx = std::abs(2 * x - 23), dy = std::abs(2 * y - 19);
            if (dx + 3 * dy <= 21 || 3 * dx + dy <= 21) put(7, x, y, 0xF0E040);
        }
    return rgb;
}

}  // namespace

uint32_t resourceIconColour(int resource) {
    const ResourceLook& look = kResourceLooks[resource >= 0 && resource < 4 ? resource : 0];
    return static_cast<uint32_t>(look.r * 51) << 16 | static_cast<uint32_t>(look.g * 51) << 8 | static_cast<uint32_t>(look.b * 51);
}

std::map<int, std::string> overlayGameTexts(bool earlier) {
    if (earlier) return {};  // the earlier revision keeps a start-up error at 735
    return {{735, "Value: %d"}};
}

const std::vector<std::string>& demoOverlaySpriteCodes() {
    static const std::vector<std::string> codes = {"ERIX", "ERNX", "EMDH"};
    return codes;
}

std::vector<ArchiveEntrySource> demoOverlaySpriteEntries() {
    std::vector<ArchiveEntrySource> entries;
    for (const auto& part : {boxStrip().entries("ERIX"), glyphStrip().entries("ERNX"), infoStrip().entries("EMDH")})
        entries.insert(entries.end(), part.begin(), part.end());
    return entries;
}

CatalogueGraphic valueIconsGraphic(const std::string& archive) {
    return keyedPictureGraphic(kValueIconsGraphic, "Value icons", archive, "ValueIcons.bmp", kIconWidth * kValueIcons,
                               kIconHeight);
}

ArchiveEntrySource valueIconsPicture() {
    ArchiveEntrySource entry{"ValueIcons.bmp", bitmap24Bytes(kIconWidth * kValueIcons, kIconHeight, valueIconPixels())};
    entry.verify = false;
    return entry;
}

bool writeDemoOverlaySprites(const std::string& installFolder) {
    return addArchiveEntries(installFolder + "/Assets/Effects/Effects1.xcr", demoOverlaySpriteEntries());
}

}  // namespace datakit
