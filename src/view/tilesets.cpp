// Tileset pictures: loading under the picture budget, eviction by age, the eight palettes of a
// palette set and the team colour ramps.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "gfx/pixel_effects.h"
#include "gfx/sprite_draw.h"
#include "view/terrain_types.h"

#include <cstdio>
#include <cstring>

namespace view {

namespace {

// Without a display the answer is false, so colours are then built in the 565 format.
bool displayIsRgb555() {
    const gfx::Display* display = core::appGlobals().display;
    return display && display->isRgb555();
}

struct RampStart {
    int r0, rs, g0, gs, b0, bs;
};
// Each row holds a start and a step per channel, red, green, blue; colour j is start + step * j.
// The last row runs red and green from 60 to 60 + 11 * 14 = 214 with blue at 0, the highest value
// in the table, so no channel passes 255 for j up to 14.
constexpr RampStart kRamps[gfx::kTeamColourRampCount] = {
    {40, 7, 0, 3, 0, 3},  {0, 3, 20, 4, 50, 7},  {0, 2, 40, 7, 0, 3},  {40, 6, 3, 3, 40, 6},
    {0, 5, 0, 5, 0, 5},   {50, 6, 40, 5, 0, 0},  {40, 4, 40, 4, 40, 4}, {60, 11, 60, 11, 0, 0},
};

}  // namespace

bool decodeTilesetBitmap(const uint8_t* data, size_t size, TilesetBitmap& out) {
    gfx::BitmapInfo info;
    if (!gfx::readBitmapHeaders(data, size, info) || info.bitCount != 8) return false;
    // The headers promise a size; the entry must really hold the table and every padded row.
    const size_t needed = gfx::kBitmapHeadersSize + info.tableBytes + info.rowBytes * static_cast<size_t>(info.height);
    if (size < needed) return false;
    const uint8_t* table = data + gfx::kBitmapHeadersSize;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = table + i * 4;
        // A table entry stores blue, green, red and a fourth byte that is ignored: bytes 10 20 30
        // (hex) become 0x302010.
        out.colours[i] = static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[0];
    }
    out.width = info.width;
    out.height = info.height;
    out.pixels.resize(static_cast<size_t>(info.width) * static_cast<size_t>(info.height));
    const uint8_t* rows = table + info.tableBytes;
    for (int fileRow = 0; fileRow < info.height; ++fileRow) {
        // File rows run bottom to top, so in a picture 480 high file row 0 lands in row 479. The
        // source advances by the padded rowBytes but only width bytes are copied, which drops the
        // padding.
        std::memcpy(&out.pixels[static_cast<size_t>(info.height - 1 - fileRow) * static_cast<size_t>(info.width)],
                    rows + static_cast<size_t>(fileRow) * info.rowBytes, static_cast<size_t>(info.width));
    }
    return true;
}

void convertPaletteSet(PaletteSet& set, const uint32_t colours[256], bool rgb555) {
    using Shade = void (*)(uint16_t*, const uint8_t*, int);
    using Grey = void (*)(uint16_t*);
    const Shade shadow = rgb555 ? gfx::shadowPixel555 : gfx::shadowPixel565;
    const Shade light = rgb555 ? gfx::lightPixel555 : gfx::lightPixel565;
    const Shade red = rgb555 ? gfx::tintRed555 : gfx::tintRed565;
    const Shade blue = rgb555 ? gfx::tintBlue555 : gfx::tintBlue565;
    const Grey grey = rgb555 ? gfx::greyPixel555 : gfx::greyPixel565;
    set.converted = 1;
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = colours[i];
        const uint16_t base = gfx::buildColour(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                               static_cast<int>(c & 0xFF), rgb555);
        // Each variant starts from the same unshaded colour. The routines change their value in
        // place, so where several are chained, as for v[7], each works on the result of the one
        // before and their order matters.
        uint16_t v[kTerrainPalettes];
        for (uint16_t& value : v) value = base;
        shadow(&v[1], nullptr, 6);
        light(&v[2], nullptr, 6);
        shadow(&v[3], nullptr, 5);
        blue(&v[3], nullptr, 3);
        shadow(&v[4], nullptr, 7);
        red(&v[4], nullptr, 3);
        shadow(&v[5], nullptr, 6);
        red(&v[5], nullptr, 2);
        blue(&v[5], nullptr, 2);
        grey(&v[6]);
        shadow(&v[7], nullptr, 5);
        blue(&v[7], nullptr, 3);
        grey(&v[7]);
        for (int p = 0; p < kTerrainPalettes; ++p) set.palettes[p][i] = v[p];
    }
}

uint16_t teamColourRampColour(int ramp, int j, bool rgb555) {
    // Only the ramp is checked here; the caller keeps j within 0-14.
    if (ramp < 0 || ramp >= gfx::kTeamColourRampCount) return 0;
    const RampStart& s = kRamps[ramp];
    return gfx::buildColour(s.r0 + s.rs * j, s.g0 + s.gs * j, s.b0 + s.bs * j, rgb555);
}

void buildTeamColourRamps(bool rgb555) {
    static bool built = false;
    if (built) return;
    built = true;
    gfx::TeamColourRamps& ramps = gfx::teamColourRamps();
    for (int r = 0; r < gfx::kTeamColourRampCount; ++r) {
        for (int j = 0; j < gfx::kTeamRampColours; ++j) ramps[r][j] = teamColourRampColour(r, j, rgb555);
    }
}

// --- palette sets and images -----------------------------------------------------------------

PaletteSet* TerrainSystem::paletteSetFor(int index) {
    // The index is checked before it is used on own_ and sharedChoice_. A type's own palette wins
    // over its shared choice.
    if (!typeAt(index)) return nullptr;
    if (PaletteSet* own = own_[static_cast<size_t>(index)].get()) return own;
    // The remainder keeps a stored choice inside the 128 shared sets; 130 would select set 2.
    return &shared_[sharedChoice_[static_cast<size_t>(index)] % kSharedPaletteSets];
}
const PaletteSet* TerrainSystem::paletteSetOf(int index) const { return const_cast<TerrainSystem*>(this)->paletteSetFor(index); }

// Gives back width * height, the same amount readTilesetBitmapBytes added, and clears the loaded
// mark even when there was no picture.
void TerrainSystem::freeImage(TerrainType& type) {
    if (type.image) {
        bytesUsed_ -= type.image->width * type.image->height;
        if (bytesUsed_ < 0) bytesUsed_ = 0;
        type.image.reset();
    }
    type.loaded = 0;
}

bool TerrainSystem::evictOldestImage() {
    TerrainType* oldest = nullptr;
    for (TerrainType& type : types_) {
        // The strict comparison means that among equal ages the lowest slot goes first.
        if (type.loaded && type.image && (!oldest || type.age > oldest->age)) oldest = &type;
    }
    if (!oldest) return false;
    freeImage(*oldest);
    return true;
}

bool TerrainSystem::readTilesetBitmap(int32_t entry, int index) {
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives || !typeAt(index)) return false;
    const int32_t size = archives->archiveEntrySize(entry);
    // This also turns away a negative size before it is cast to size_t for the buffer.
    if (size < static_cast<int32_t>(gfx::kBitmapHeadersSize)) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (archives->seekArchiveEntry(entry, 0, 0) < 0 || archives->readArchiveEntry(entry, bytes.data(), static_cast<uint32_t>(size)) != size)
        return false;
    return readTilesetBitmapBytes(bytes.data(), bytes.size(), index);
}

bool TerrainSystem::readTilesetBitmapBytes(const uint8_t* data, size_t size, int index) {
    TerrainType* type = typeAt(index);
    if (!type) return false;
    // Everything about the picture is checked before any other picture is given up for it.
    TilesetBitmap bitmap;
    if (!decodeTilesetBitmap(data, size, bitmap)) return false;
    // Multiplied in 64 bits, so large dimensions cannot overflow before the budget test.
    const int64_t bytes = static_cast<int64_t>(bitmap.width) * bitmap.height;
    if (bytes > budget_) return false;
    // The type's old picture goes first: its bytes count as free room, and with its loaded mark
    // cleared it is no candidate for eviction below.
    freeImage(*type);
    // With a budget of 1,000,000, 900,000 in use and a 640 x 480 picture (307,200), evicting one
    // picture of that size leaves 592,800, and the new one then fits at 900,000. The loop fails
    // once no picture is left to evict, which can happen because fog pictures count in bytesUsed_
    // too; pictures evicted by then stay unloaded.
    while (bytesUsed_ + bytes > budget_) {
        if (!evictOldestImage()) return false;
    }
    PaletteSet* set = paletteSetFor(index);
    // A shared set takes its colours from the first tileset loaded through it; later tilesets with
    // the same choice are shown in those colours until the converted mark is cleared.
    if (!set->converted) convertPaletteSet(*set, bitmap.colours, displayIsRgb555());
    auto image = std::make_unique<TilesetImage>();
    image->width = bitmap.width;
    image->height = bitmap.height;
    image->pixels = std::move(bitmap.pixels);
    type->image = std::move(image);
    bytesUsed_ += static_cast<int32_t>(bytes);
    return true;
}

// Loads on demand and marks the picture as just used: resetting the age on every call keeps
// pictures in use at the back of the eviction order. A failed load leaves the type unloaded, so
// the next call tries again.
bool TerrainSystem::ensureTileset(int index) {
    TerrainType* type = typeAt(index);
    if (!type) return false;
    if (type->loaded && type->image) {
        type->age = 0;
        return true;
    }
    core::ArchiveManager* archives = core::appGlobals().archives;
    if (!archives || type->code == 0) return false;
    char letters[5] = {};
    // The code's low byte is the first letter, so 0x30584754 gives "TGX0" and the entry
    // "TGX0.BMP".
    for (int i = 0; i < 4; ++i) letters[i] = static_cast<char>(type->code >> (8 * i) & 0xFF);
    char entryName[16];
    std::snprintf(entryName, sizeof entryName, "%s.BMP", letters);
    const int32_t handle = archives->openArchiveEntry(archives_[static_cast<size_t>(index)].c_str(), entryName);
    if (handle < 0) return false;
    const bool ok = readTilesetBitmap(handle, index);
    // Closed before the result is looked at, so the handle is released on failure as well.
    archives->closeArchiveEntry(handle);
    if (!ok) {
        freeImage(*type);
        return false;
    }
    type->loaded = 1;
    type->age = 0;
    return true;
}

// The pointer lasts only while the picture stays loaded; loading another tileset may evict it, so
// fetch it again rather than keeping it.
const TilesetImage* TerrainSystem::tileTilesetImage(int index) {
    return ensureTileset(index) ? types_[static_cast<size_t>(index)].image.get() : nullptr;
}

}  // namespace view
