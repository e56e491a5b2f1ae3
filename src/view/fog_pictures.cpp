// The fog pictures "fog1" ... "fogB" under the view's picture budget, and the shade tables.
#include "core/app_globals.h"
#include "gfx/display.h"
#include "view/fog_map.h"

#include <new>

namespace view {

namespace {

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

bool FogMap::loadFogPictures() { return false; }
bool FogMap::loadFogPicture(int) { return false; }
bool FogMap::readFogBitmap(const uint8_t*, size_t, FogPicture&) { return false; }

void FogMap::installFogPicture(int index, std::unique_ptr<FogPicture> picture) {
    if (index < 0 || index >= kFogPictureCount) return;
    fogPictures_[index].picture = std::move(picture);
    fogPictures_[index].loaded = fogPictures_[index].picture ? 1 : 0;
}

}  // namespace view
