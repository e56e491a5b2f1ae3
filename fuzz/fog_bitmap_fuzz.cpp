// The fog picture reader on arbitrary bytes. The first byte picks the slot (mod 11) that a picture
// read goes into; the rest is the bitmap entry, read under a picture budget of three blocks, so
// that pictures evict each other. What the fog map counts must stay in step with the view.
#include "view/fog_map.h"
#include "view/game_view.h"
#include "view/terrain_types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static view::GameView* gameView = [] {
        auto* created = new view::GameView();
        created->terrain().setPictureBudget(3 * view::kFogBlockWidth * view::kFogBlockHeight + 5000);
        return created;
    }();
    static view::FogMap* map = [] {
        auto* created = new view::FogMap();
        created->constructFogMap(0, 0, *gameView);
        return created;
    }();
    const int slot = data[0] % view::kFogPictureCount;
    auto picture = std::make_unique<view::FogPicture>();
    if (map->readFogBitmap(data + 1, size - 1, *picture)) {
        if (picture->width < view::kFogBlockWidth || picture->height < view::kFogBlockHeight || !picture->pixels) __builtin_trap();
        const int32_t bytes = picture->width * picture->height;
        // The whole block is readable, up to the far corner the mirrored drawing reads.
        volatile uint8_t corner = picture->pixels[static_cast<size_t>(bytes) - 1];
        (void)corner;
        map->installFogPicture(slot, std::move(picture), bytes);
    }
    int32_t loaded = 0;
    for (int i = 0; i < view::kFogPictureCount; ++i) {
        const view::FogPictureSlot& s = map->pictureSlot(i);
        if (s.loaded) loaded += s.picture->width * s.picture->height;
    }
    const view::TerrainSystem& terrain = gameView->terrain();
    if (map->fogPictureBytes() != loaded || terrain.pictureBytesUsed() != loaded || loaded > terrain.pictureBudget()) __builtin_trap();
    return 0;
}
