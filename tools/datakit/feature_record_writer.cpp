/*
 * Builds feature and item records as byte vectors. Each bytes function gathers a figure placement,
 * adds the pile or a saved state where the record has one, and lets a world writer append the
 * result to a new vector. Placements come from onTile, directly or through itemPlacement, so
 * scenario and saved records put a figure on the same pixel.
 */
#include "datakit/feature_record_writer.h"

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "world/feature_records.h"
#include "world/figures/figure_base.h"

namespace datakit {

namespace {

world::FigurePlacement onTile(const std::string& code, int tileX, int tileY, int state, int direction, int frame) {
    // The pixel is the tile's corner plus half a tile, its centre: with tiles 32 wide, tile 4
    // gives x = 4 * 32 + 16 = 144.
    return {rules::makeTypeCode(code.c_str()), state, direction, frame, tileX * world::kTileWidth + world::kTileWidth / 2,
            tileY * world::kTileHeight + world::kTileHeight / 2};
}

// Item figures lie facing south-east (direction 4).
world::FigurePlacement itemPlacement(const world::MapItemRecord& item, int frame) {
    return onTile("IMAP", item.tileX, item.tileY, item.emptied ? 1 : 0, 4, frame);
}

}  // namespace

std::vector<uint8_t> scenarioFeatureBytes(const std::string& code, int tileX, int tileY) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeScenarioFeatureRecord(out, onTile(code, tileX, tileY, 0, 0, 0));
    return bytes;
}

world::MapItemRecord demoMapItem(int tileX, int tileY, const std::vector<int16_t>& items) {
    world::MapItemRecord record;
    int used = 0;
    for (int16_t index : items) {
        // Items beyond the last slot are dropped. An index of 0 still takes a slot and is counted,
        // so {3, 0} gives count 2 and is no map item.
        if (used == world::MapItemRecord::kSlots) break;
        record.slots[used++].setItemIndex(index);
    }
    record.count = static_cast<int16_t>(used);
    record.mapItem = used == 1 ? 1 : 0;
    record.tileX = tileX;
    record.tileY = tileY;
    return record;
}

std::vector<uint8_t> scenarioItemBytes(const world::MapItemRecord& item, int frame) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeScenarioItemRecord(out, {itemPlacement(item, frame), item});
    return bytes;
}

std::vector<uint8_t> savedFeatureBytes(const std::string& code, int tileX, int tileY, int frame) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::SavedFigureState saved;
    saved.everSeen = 1;
    world::writeFeatureFigureRecord(out, {onTile(code, tileX, tileY, 0, 0, frame), saved});
    return bytes;
}

std::vector<uint8_t> savedItemBytes(const world::MapItemRecord& item, int frame) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::SavedFigureState saved;
    saved.everSeen = 1;
    world::writeItemFigureRecord(out, {itemPlacement(item, frame), item, saved});
    return bytes;
}

}  // namespace datakit
