// The fog pictures "fog1" ... "fogB" under the view's picture budget, and the shade tables.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "gfx/display.h"
#include "gfx/images.h"
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/terrain_types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace view {

namespace {

constexpr const char* kPictureArchive = "Effects1.xcr";
constexpr const char* kPictureNames[kFogPictureCount] = {"fog1", "fog2", "fog3", "fog4", "fog5", "fog6",
                                                         "fog7", "fog8", "fog9", "fogA", "fogB"};

// Scale of the hidden-map darkening per level 0-7, in sixteenths: level 0 black, 7 unchanged.
constexpr int kDarkLevelSixteenths[8] = {0, 2, 4, 7, 9, 12, 14, 16};

bool displayIsRgb555() {
    const gfx::Display* display = core::appGlobals().display;
    return display && display->isRgb555();
}

// The four shades of one colour: its grey, 2/3 grey, 1/3 grey and the colour itself.
void fillShades565(uint16_t c, uint16_t out[4]) {
    const int r = c >> 11 & 31, g6 = c >> 5 & 63, b = c & 31;
    const int grey = (8 * r + 4 * g6 + 8 * b) / 3;
    const auto pack = [](int red, int green, int blue) {
        return static_cast<uint16_t>((red & 31) << 11 | (green & 63) << 5 | (blue & 31));
    };
    out[0] = pack(grey / 8, (g6 + 2 * r + 2 * b) / 3, grey / 8);
    out[1] = pack((grey + 4 * r) / 12, (grey + 2 * g6) / 6, (grey + 4 * b) / 12);
    out[2] = pack((grey + 16 * r) / 24, ((grey + 8 * g6) / 3) / 4, (grey + 16 * b) / 24);
    out[3] = c;
}

void fillShades555(uint16_t c, uint16_t out[4]) {
    const int r = c >> 10 & 31, g = c >> 5 & 31, b = c & 31;
    const int grey = (8 * r + 8 * g + 8 * b) / 3;
    const auto pack = [](int red, int green, int blue) {
        return static_cast<uint16_t>(0x8000 | (red & 31) << 10 | (green & 31) << 5 | (blue & 31));
    };
    out[0] = pack(grey / 8, grey / 8, grey / 8);
    out[1] = pack((grey + 4 * r) / 12, (grey + 4 * g) / 12, (grey + 4 * b) / 12);
    out[2] = pack((grey + 16 * r) / 24, ((grey + 16 * g) / 3) / 8, (grey + 16 * b) / 24);
    out[3] = c;
}

std::shared_ptr<const GreyShadeTable> makeGreyShadeTable(bool rgb555) {
    GreyShadeTable* table = new (std::nothrow) GreyShadeTable;
    if (!table) return nullptr;
    table->rgb555 = rgb555;
    for (uint32_t c = 0; c < 65536; ++c) {
        if (rgb555) {
            fillShades555(static_cast<uint16_t>(c), table->entries[c]);
        } else {
            fillShades565(static_cast<uint16_t>(c), table->entries[c]);
        }
    }
    try {
        return std::shared_ptr<const GreyShadeTable>(table);
    } catch (const std::bad_alloc&) {
        // The shared owner's bookkeeping could not be allocated; the table is deleted with it.
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<const GreyShadeTable> sharedGreyShadeTable(bool rgb555) {
    // The program keeps only a weak hold: the table lives while a fog map or the minimap holds
    // it, and is made again by the next user after the last one let go.
    static std::weak_ptr<const GreyShadeTable> tables[2];
    std::weak_ptr<const GreyShadeTable>& slot = tables[rgb555 ? 1 : 0];
    std::shared_ptr<const GreyShadeTable> table = slot.lock();
    if (!table) {
        table = makeGreyShadeTable(rgb555);
        slot = table;
    }
    return table;
}

void FogMap::buildFogShadeTables() {
    greyShades_ = sharedGreyShadeTable(displayIsRgb555());
    for (int level = 0; level < 8; ++level) {
        for (int k = 0; k < 32; ++k) darkLevels5_[k][level] = static_cast<uint8_t>(k * kDarkLevelSixteenths[level] / 16);
        for (int k = 0; k < 64; ++k) darkLevels6_[k][level] = static_cast<uint8_t>(k * kDarkLevelSixteenths[level] / 16);
    }
}

bool FogMap::loadFogPictures() {
    for (int i = 0; i < kFogPictureCount; ++i) {
        freeFogPicture(i);
        std::memcpy(fogPictures_[i].name, kPictureNames[i], sizeof fogPictures_[i].name);
    }
    // Every picture is tried; one that fails is tried again when a piece first needs it.
    bool all = true;
    for (int i = 0; i < kFogPictureCount; ++i) all = loadFogPicture(i) && all;
    return all;
}

bool FogMap::loadFogPicture(int index) {
    if (index < 0 || index >= kFogPictureCount) return false;
    FogPictureSlot& slot = fogPictures_[index];
    if (slot.loaded && slot.picture) return true;
    core::ArchiveManager* archives = core::appGlobals().archives;
    std::memcpy(slot.name, kPictureNames[index], sizeof slot.name);
    if (!archives) return false;
    char entryName[16];
    std::snprintf(entryName, sizeof entryName, "%s.BMP", slot.name);
    const int32_t handle = archives->openArchiveEntry(kPictureArchive, entryName);
    if (handle < 0) return false;
    std::unique_ptr<FogPicture> picture(new (std::nothrow) FogPicture);
    if (!picture) {
        archives->closeArchiveEntry(handle);
        return false;
    }
    // A picture that cannot be read stays unloaded and is tried again at its next use.
    const int32_t size = archives->archiveEntrySize(handle);
    if (size >= static_cast<int32_t>(gfx::kBitmapHeadersSize)) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (archives->readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(size)) == size &&
            readFogBitmap(bytes.data(), bytes.size(), *picture)) {
            const int32_t counted = view_ ? picture->width * picture->height : 0;
            installFogPicture(index, std::move(picture), counted);
        }
    }
    archives->closeArchiveEntry(handle);
    // Success means the picture is there to draw from: a picture that could not be read is not.
    return slot.loaded != 0;
}

bool FogMap::readFogBitmap(const uint8_t* data, size_t size, FogPicture& picture) {
    // Everything is checked before a loaded picture is given up for this one: the headers, the
    // bytes the file claims and every row present, and a size that covers a whole block (the
    // drawing reads the block mirrored, up to the far corner).
    gfx::BitmapInfo info;
    if (!gfx::readBitmapHeaders(data, size, info) || info.bitCount != 8 || info.fileSize > size) return false;
    if (info.width < kFogBlockWidth || info.height < kFogBlockHeight) return false;
    TilesetBitmap bitmap;
    if (!decodeTilesetBitmap(data, size, bitmap)) return false;
    const int64_t bytes = static_cast<int64_t>(bitmap.width) * bitmap.height;

    if (view_) {
        // Fog pictures give way to each other, lowest slot first; when freeing all of them would
        // not make room, none is freed.
        TerrainSystem& terrain = view_->terrain();
        int64_t freeable = 0;
        for (const FogPictureSlot& slot : fogPictures_) {
            if (slot.loaded && slot.picture) freeable += std::min(slot.countedBytes, pictureBytes_);
        }
        if (terrain.pictureBytesUsed() - freeable + bytes > terrain.pictureBudget()) return false;
        for (int i = 0; i < kFogPictureCount && terrain.pictureBytesUsed() + bytes > terrain.pictureBudget(); ++i) {
            if (fogPictures_[i].loaded) freeFogPicture(i);
        }
        if (terrain.pictureBytesUsed() + bytes > terrain.pictureBudget()) return false;
    }

    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    if (!pixels) return false;
    std::memcpy(pixels.get(), bitmap.pixels.data(), static_cast<size_t>(bytes));
    const bool rgb555 = displayIsRgb555();
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = bitmap.colours[i];
        picture.colours[i] = gfx::buildColour(static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                              static_cast<int>(c & 0xFF), rgb555);
    }
    picture.width = bitmap.width;
    picture.height = bitmap.height;
    picture.pixels = std::move(pixels);
    if (view_) {
        view_->terrain().addPictureBytes(static_cast<int32_t>(bytes));
        pictureBytes_ += static_cast<int32_t>(bytes);
    }
    return true;
}

void FogMap::installFogPicture(int index, std::unique_ptr<FogPicture> picture, int32_t countedBytes) {
    if (index < 0 || index >= kFogPictureCount) return;
    freeFogPicture(index);
    FogPictureSlot& slot = fogPictures_[index];
    slot.picture = std::move(picture);
    slot.loaded = slot.picture ? 1 : 0;
    slot.countedBytes = slot.picture ? std::max(countedBytes, 0) : 0;
}

void FogMap::freeFogPicture(int index) {
    if (index < 0 || index >= kFogPictureCount) return;
    FogPictureSlot& slot = fogPictures_[index];
    if (slot.picture) {
        const int32_t bytes = std::min(slot.countedBytes, pictureBytes_);
        pictureBytes_ -= bytes;
        if (view_) view_->terrain().addPictureBytes(-bytes);
    }
    slot.picture.reset();
    slot.loaded = 0;
    slot.countedBytes = 0;
}

}  // namespace view
