// The terrain readers on arbitrary bytes. The first byte picks the reader: with its low bit
// clear the rest is a ".ter" record; with it set the rest is a tileset bitmap entry, read into
// terrain type 1-4 (bits 1-2) of one terrain system under a small picture budget, so that
// pictures evict each other and palette sets are converted.
#include "view/game_view.h"
#include "view/terrain_types.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    const uint8_t* entry = data + 1;
    const size_t length = size - 1;
    if ((selector & 1) == 0) {
        view::TerrainType type;
        if (view::decodeTerrainType(entry, length, type) && (type.frameCount < 1 || type.frameCount > view::kTerrainFrames)) {
            __builtin_trap();
        }
        return 0;
    }
    static view::GameView* gameView = [] {
        auto* created = new view::GameView();
        created->terrain().setPictureBudget(6000);
        return created;
    }();
    view::TerrainSystem& terrain = gameView->terrain();
    const int index = 1 + ((selector >> 1) & 3);
    if (terrain.readTilesetBitmapBytes(entry, length, index)) {
        const view::TilesetImage* image = terrain.type(index)->image.get();
        if (!image || image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height)) __builtin_trap();
    }
    if (terrain.pictureBytesUsed() > terrain.pictureBudget() || terrain.pictureBytesUsed() < 0) __builtin_trap();
    return 0;
}
