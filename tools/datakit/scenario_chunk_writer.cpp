/*
 * Turns typed scenario data into self-contained byte chunks that a caller can join into a
 * scenario. Each builder serialises its records into a body and hands it to one shared function,
 * which puts the tag and size in front. The record layouts belong to the game, rules, view and
 * world writers called here; this code decides the order, the number of records and what fills the
 * gaps.
 */
#include "datakit/scenario_chunk_writer.h"

#include "platform/byte_io.h"
#include "rules/type_code.h"
#include "view/map_chunks.h"
#include "world/figures/figure_base.h"
#include "world/save_chunk.h"

namespace datakit {

// The stored size includes the head itself, so an empty body gives size 8, not 0.
std::vector<uint8_t> chunkBytes(const std::string& tag, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeChunkHead(out, rules::makeTypeCode(tag.c_str()), static_cast<uint32_t>(body.size() + world::kChunkHeadSize));
    out.bytes(body.data(), body.size());
    return bytes;
}

std::vector<uint8_t> sideRecordsChunk(const std::vector<game::PlayerHeader>& headers) {
    std::vector<uint8_t> body;
    platform::ByteWriter out(body);
    // The loop runs over the fixed record count, not the list's length: a short list is filled up
    // with default records and entries beyond the count are ignored.
    for (size_t side = 0; side < game::kPlayerHeaderCount; ++side)
        game::writePlayerHeader(out, side < headers.size() ? headers[side] : game::PlayerHeader{});
    return chunkBytes("SIDH", body);
}

std::vector<uint8_t> sideSettingsChunk(const std::vector<game::ScenarioSideSettings>& settings) {
    std::vector<uint8_t> body;
    platform::ByteWriter out(body);
    for (size_t side = 0; side < game::kScenarioSideSettingsCount; ++side)
        game::writeScenarioSideSettings(out, side < settings.size() ? settings[side] : game::ScenarioSideSettings{});
    return chunkBytes("SAIH", body);
}

std::vector<uint8_t> mapBlocksChunk(const std::vector<view::MapBlock>& blocks, int columns, int rows) {
    std::vector<uint8_t> body;
    platform::ByteWriter out(body);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The list is indexed by column first but written by row. For 3 columns and 2 rows the
            // blocks go out in the order 0, 2, 4, 1, 3, 5. An index past the list's end gives a
            // default block.
            const size_t at = static_cast<size_t>(column * rows + row);
            view::writeMapBlock(out, at < blocks.size() ? blocks[at] : view::MapBlock{});
        }
    }
    return chunkBytes("MAPH", body);
}

view::MapBlock mapBlockOf(const std::string& code, int quadrant) {
    view::MapBlock block;
    block.code = rules::makeTypeCode(code.c_str());
    block.quadrant = static_cast<uint8_t>(quadrant);
    return block;
}

std::vector<uint8_t> buildingTypeChunk(const rules::BuildingType& type) {
    std::vector<uint8_t> body;
    platform::ByteWriter out(body);
    rules::writeBuildingType(out, type);
    return chunkBytes("GBDH", body);
}

std::vector<uint8_t> armyTypeChunk(const rules::ArmyType& type) {
    std::vector<uint8_t> body;
    platform::ByteWriter out(body);
    rules::writeArmyType(out, type);
    return chunkBytes("GAMH", body);
}

std::vector<uint8_t> scenarioUnitBytes(const std::string& code, int side, int tileX, int tileY,
                                       const world::UnitStats& stats) {
    std::vector<uint8_t> body;
    platform::ByteWriter out(body);
    out.u32(rules::makeTypeCode(code.c_str()));
    out.i32(side);
    // Tile numbers become world positions; the added half tile puts the unit at the centre rather
    // than on the tile's edge, so tile 0 gives half a tile width.
    out.i32(tileX * world::kTileWidth + world::kTileWidth / 2);
    out.i32(tileY * world::kTileHeight + world::kTileHeight / 2);
    world::writeUnitStats(out, stats);
    return chunkBytes("ARMH", body);
}

std::vector<uint8_t> endChunk() { return chunkBytes("ENDX", {}); }

}  // namespace datakit
