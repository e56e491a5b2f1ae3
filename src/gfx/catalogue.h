#pragma once
// The graphics catalogue (".xcg"): which archive entry holds each numbered graphic, how it is
// cached and where its surface lives, plus the software cursor shapes, bitmap fonts and interface
// animations; and the graphic slots that hold the loaded pictures.
#include "platform/surfaces.h"

#include <cstddef>
#include <cstdint>

namespace gfx {

constexpr size_t kCatalogueHeaderSize = 84;
constexpr size_t kGraphicEntrySize = 132;
constexpr size_t kCursorShapeSize = 284;
constexpr size_t kBitmapFontSize = 8276;
constexpr size_t kCatalogAnimationSize = 280;
constexpr const char* kCatalogueMagic = "xcg File 1.00";
constexpr int kMaxFrames = 16;
constexpr int kCacheClasses = 5;
constexpr int kCacheClassWeight[kCacheClasses] = {5, 2, 0, -2, -5};

struct GraphicEntry {
    int32_t number = 0;
    char name[32] = {};
    char archiveName[40] = {};
    char imageName[40] = {};  // empty: a blank surface
    int32_t width = 0;
    int32_t height = 0;
    int32_t cacheClass = 0;
    uint8_t colourKeyed = 0;
    uint8_t cacheable = 0;
    uint8_t placement = 0;
};

struct Frame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t duration = 0;  // ms; 0 or less: the frame stays
};

// A shape whose picture index or frame count the catalogue cannot back has frameCount 0
// (unusable).
struct CursorShape {
    int32_t graphic = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    Frame frames[kMaxFrames];
};

struct Glyph {
    int32_t x = 0, y = 0, width = 0, height = 0, top = 0, advance = 0, bearing = 0;
};

struct BitmapFont {
    int32_t graphic = 0;  // 0 when the record names no graphic of the catalogue (unusable)
    int32_t baseline = 0;
    int32_t spaceWidth = 0;
    int32_t spacing = 0;
    Glyph glyphs[256];
};

struct CatalogAnimation {
    int32_t graphic = 0;
    uint8_t colourKeyed = 0;
    int32_t frameCount = 0;  // 0 when unusable
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    Frame frames[kMaxFrames];
};

// The tables of one catalogue. Index 0 of each table stays empty; graphics has one more entry
// (the scratch entry) after the file's; `durationSums` holds 17 ints per animation.
struct CatalogueTables {
    int graphicCount = 0;  // file graphics + 2
    int cursorCount = 0;   // file shapes + 1
    int fontCount = 0;
    int animationCount = 0;
    GraphicEntry* graphics = nullptr;
    CursorShape* cursors = nullptr;
    BitmapFont* fonts = nullptr;
    CatalogAnimation* animations = nullptr;
    int32_t* durationSums = nullptr;
};

// The tables on the program heap are freed and the counts cleared.
void freeCatalogueTables(CatalogueTables& tables);

// Parses a whole catalogue file. On failure the error is 5008 (detail -1 for the header, 0-3 for
// the table the file cannot hold) or 5002 (detail 0-4, out of memory) and no tables remain.
bool parseGraphicsCatalogue(const uint8_t* data, size_t size, CatalogueTables& out, int32_t& error, int32_t& detail);

struct GraphicSlot {
    platform::Surface* surface = nullptr;  // owned, except slot 0 (the screen) and the scratch entry
    int32_t age = 0;
    bool loaded = false;
    bool locked = false;
    bool keyed = false;
    bool lockedWithRect = false;
    bool ownsSurface = false;
    uint8_t keyRed = 0, keyGreen = 0, keyBlue = 0;
    uint16_t* pixels = nullptr;   // while locked
    uint8_t* image = nullptr;     // a paletted image's heap block
    int32_t pitch = 0;            // bytes per row (a paletted image: its width)
    uint8_t storage = 0;          // 1 = paletted image
    platform::SurfaceRect lockRect;
    int64_t bytes = 0;
};

constexpr uint8_t kStoragePaletted = 1;

// The eviction weight of a cache class (classes outside 0-4 weigh like class 2).
int cacheClassWeight(int32_t cacheClass);

}  // namespace gfx
