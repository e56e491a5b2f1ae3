#pragma once
// Sprites for drawing tests: ".ANI" headers, run-length ("RL"/"RS") frame files and 8-bit bitmaps
// built from small grids of palette indexes, in an archive beside a display opened in the
// format of the test; a sprite set over that archive is the one drawn from.
#include "core/app_globals.h"
#include "datakit/image_writers.h"
#include "datakit/sprite_writer.h"
#include "display_fixture.h"
#include "gfx/images.h"
#include "gfx/pixel_effects.h"
#include "gfx/sprite_set.h"

#include <memory>
#include <string>
#include <vector>

namespace gfxtest {

// A picture: rows of palette indexes; 255 transparent and, in "RS" pictures, 250 a shadow pixel.
using Grid = std::vector<std::vector<uint8_t>>;

// The stored 5-6-5 colour of index i in palette p of the test run-length files: every entry
// differs, with all three channels in use.
inline uint16_t storedColour(int p, int i) { return static_cast<uint16_t>(((i * 0x9E37u) ^ (p * 0x1F3Du) ^ 0x4A5Au) & 0xFFFF); }
// The same colour as the back buffer holds it.
inline uint16_t backColour(uint16_t stored, bool rgb555) { return rgb555 ? gfx::rgb565To555(stored) : stored; }

// The colour table of the test bitmaps (0xRRGGBB) and index i as the back buffer holds it.
inline uint32_t bitmapTableColour(int i) {
    return static_cast<uint32_t>((i * 53) & 0xFF) << 16 | static_cast<uint32_t>((i * 97 + 40) & 0xFF) << 8 |
           static_cast<uint32_t>((i * 29 + 200) & 0xFF);
}
inline uint16_t bitmapColour(int i, bool rgb555) {
    const uint32_t c = bitmapTableColour(i);
    return gfx::buildColour(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF), rgb555);
}

inline std::vector<uint8_t> gridPixels(const Grid& grid) {
    std::vector<uint8_t> pixels;
    for (const auto& row : grid) pixels.insert(pixels.end(), row.begin(), row.end());
    return pixels;
}
inline int gridWidth(const Grid& grid) { return grid.empty() ? 0 : static_cast<int>(grid[0].size()); }

inline std::vector<uint8_t> rleFile(const Grid& grid, bool rs) {
    std::vector<uint16_t> palettes;
    for (int p = 0; p < 8; ++p)
        for (int i = 0; i < 256; ++i) palettes.push_back(storedColour(p, i));
    return datakit::rleFrameFileBytes(gridWidth(grid), static_cast<int>(grid.size()), gridPixels(grid), rs, palettes);
}

inline std::vector<uint8_t> bitmapFile(const Grid& grid) {
    std::vector<uint32_t> table;
    for (int i = 0; i < 256; ++i) table.push_back(bitmapTableColour(i));
    return datakit::bitmap8Bytes(gridWidth(grid), static_cast<int>(grid.size()), table, gridPixels(grid));
}

// One action of a test animation.
struct TestAction {
    int action = 0;
    gfx::AniActionRecord record;
    Grid grid;
    enum Kind { Rl, Rs, Bitmap } kind = Rl;
    std::vector<uint8_t> rawFile;  // when set, the frame file as it stands
};

// A run-length file of the test palettes around run data as given (row-offset table and runs).
inline std::vector<uint8_t> rawRleFile(int width, int height, const std::vector<uint8_t>& runData) {
    std::vector<uint8_t> file = rleFile(Grid(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>(width), 255)), false);
    file.resize(gfx::kRleHeaderSize);
    const uint32_t size = static_cast<uint32_t>(runData.size());
    for (int i = 0; i < 4; ++i) file[static_cast<size_t>(2 + i)] = static_cast<uint8_t>(size >> (8 * i));
    file.insert(file.end(), runData.begin(), runData.end());
    return file;
}

inline gfx::AniActionRecord actionRecord(int frameWidth, int frameHeight, int hotX = 0, int hotY = 0, int mode1 = 0, int mode2 = 0) {
    gfx::AniActionRecord r;
    r.present = 1;
    r.frameCount = 1;
    r.defaultMode1 = static_cast<uint8_t>(mode1);
    r.defaultMode2 = static_cast<uint8_t>(mode2);
    r.hotSpotX = static_cast<int16_t>(hotX);
    r.hotSpotY = static_cast<int16_t>(hotY);
    r.frameWidth = static_cast<int16_t>(frameWidth);
    r.frameHeight = static_cast<int16_t>(frameHeight);
    return r;
}

struct TestAnimation {
    std::string code;  // four letters
    std::vector<TestAction> actions;
};

inline std::vector<uint8_t> aniHeader(const std::vector<TestAction>& actions) {
    gfx::AniHeader header;
    for (const TestAction& a : actions) header.actions[a.action] = a.record;
    return datakit::aniHeaderBytes(header);
}

// A display of the test's format with the animations in "Pics.xcr" and a set holding them in
// category 0, slot by slot; the program's display and archives point at them while it lives.
class SpriteHarness {
public:
    ~SpriteHarness() {
        core::appGlobals().display = nullptr;
        core::appGlobals().archives = nullptr;
        gfx::resetSpriteEffects();
    }

    bool open(const std::vector<TestAnimation>& animations, const DeviceCase& device) {
        gfx::resetSpriteEffects();
        std::vector<datakit::ArchiveEntrySource> entries;
        const char* suffixes[9] = {"", "W", "F", "D", "A", "Z", "C", "S", "I"};
        for (const TestAnimation& a : animations) {
            entries.push_back(DisplayHarness::entry(a.code + ".ANI", aniHeader(a.actions)));
            for (const TestAction& t : a.actions) {
                const std::string name = a.code + suffixes[t.action];
                if (!t.rawFile.empty()) entries.push_back(DisplayHarness::entry(name + ".RLE", t.rawFile));
                else if (t.kind == TestAction::Bitmap) entries.push_back(DisplayHarness::entry(name + ".BMP", bitmapFile(t.grid)));
                else entries.push_back(DisplayHarness::entry(name + ".RLE", rleFile(t.grid, t.kind == TestAction::Rs)));
            }
        }
        datakit::CatalogueSource catalogue;
        catalogue.graphics = {picture("", 16, 16)};
        if (!display.open(catalogue, entries, device.format, device.padding, 1)) return false;
        rgb555 = device.format == platform::PixelFormat::Rgb555;
        core::appGlobals().display = display.display.get();
        core::appGlobals().archives = &display.archives;
        set = std::make_unique<gfx::SpriteSet>(64, 1 << 24);
        set->addAnimationCount(0, static_cast<int>(animations.size()));
        for (size_t i = 0; i < animations.size(); ++i)
            set->registerAnimation(0, static_cast<int>(i), gfx::spriteCode(animations[i].code), "Pics.xcr");
        return true;
    }

    // The back buffer's pixel, and a fill of the whole back buffer.
    uint16_t pixel(int x, int y) const { return display.backPixel(x, y); }
    void fill(uint16_t value) { display.fillGraphic(0, value); }

    // Palette colour of index i of palette p as drawn from a run-length or bitmap picture.
    uint16_t rleColour(int p, int i) const { return backColour(storedColour(p, i), rgb555); }
    uint16_t bmpColour(int i) const { return bitmapColour(i, rgb555); }

    DisplayHarness display;
    std::unique_ptr<gfx::SpriteSet> set;
    bool rgb555 = false;
};

}  // namespace gfxtest
