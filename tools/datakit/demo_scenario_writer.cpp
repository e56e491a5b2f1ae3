/*
 * The demo map's object table and block layout become one stream of scenario chunks, which is then
 * written as a map file or wrapped into fuzz seeds. demoMapBytes sets the order: side records,
 * side settings, ground blocks, the objects in table order, the end chunk. For each object
 * objectBytes picks the chunk writer by the object's tag. Nothing is kept between calls except the
 * object table, which is built on first use.
 */
#include "datakit/demo_scenario_writer.h"

#include "datakit/building_record_writer.h"
#include "datakit/demo_codes.h"
#include "datakit/demo_game_data.h"
#include "datakit/demo_map_layout.h"
#include "datakit/emitter_record_writer.h"
#include "datakit/feature_record_writer.h"
#include "datakit/scenario_chunk_writer.h"
#include "platform/files.h"
#include "world/figures/figure_base.h"

#include <string>

namespace datakit {

namespace {

constexpr int kNeutral = 6;

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); }

// Sides 0 and 1 are active with a race equal to their index; the others are inactive with race 0.
// A start of -1, -1 stands for no start tile, and the two active sides get theirs after the loop.
std::vector<game::PlayerHeader> demoSides() {
    std::vector<game::PlayerHeader> sides(game::kPlayerHeaderCount);
    for (int side = 0; side < game::kPlayerHeaderCount; ++side) {
        game::PlayerHeader& h = sides[static_cast<size_t>(side)];
        h.active = side < 2 ? 1 : 0;
        h.race = static_cast<int16_t>(side < 2 ? side : 0);
        h.colour = static_cast<int16_t>(side);
        h.aiLevel = game::kDefaultAiLevel;
        h.startX = h.startY = -1;
    }
    sides[0].startX = 7;
    sides[0].startY = 7;
    sides[1].startX = 20;
    sides[1].startY = 7;
    return sides;
}

std::vector<uint8_t> demoBlocks() {
    const DemoMapLayout& layout = demoMapLayout();
    std::vector<view::MapBlock> blocks;
    // Columns run outside and rows inside, so block (column, row) lands at column * blockRows +
    // row: with 7 rows, block (2, 3) is number 17. Swapping the loops would transpose the ground.
    for (int column = 0; column < layout.blockColumns; ++column)
        for (int row = 0; row < layout.blockRows; ++row) {
            const DemoMapBlock& b = layout.block(column, row);
            blocks.push_back(mapBlockOf(b.code, b.quadrant));
        }
    return mapBlocksChunk(blocks, layout.blockColumns, layout.blockRows);
}

// Tags are tested in turn, and whatever is none of the four named ones is written as an item pile.
// The side matters only for buildings and units, the level only for units.
std::vector<uint8_t> objectBytes(const DemoMapObject& o) {
    const std::string tag = o.tag;
    if (tag == "BLDH") {
        world::BuildingStats stats = demoBuildingStats(demoBuildingRow(o.code), o.side, 1000);
        // The comparison goes through std::string because two equal literals may have different
        // addresses.
        if (std::string(o.code) == kDemoRallyGarrisonCode) {
            stats.rallyX = kDemoGatehouseRallyX;
            stats.rallyY = kDemoGatehouseRallyY;
        }
        return scenarioBuildingBytes(o.code, o.tileX, o.tileY, stats);
    }
    if (tag == "ARMH") return scenarioUnitBytes(o.code, o.side, o.tileX, o.tileY, demoUnitStats(o.code, o.side, o.level));
    if (tag == "FTRH") return scenarioFeatureBytes(o.code, o.tileX, o.tileY);
    // An emitter takes a position finer than a tile, here the middle of its tile: tile 14, 7
    // becomes 14.5 tile widths across and 7.5 tile heights down.
    if (tag == "EFFH")
        return scenarioEmitterBytes(o.code, o.tileX * world::kTileWidth + world::kTileWidth / 2,
                                    o.tileY * world::kTileHeight + world::kTileHeight / 2);
    // Items: the code names the pile's items.
    const std::string code = o.code;
    if (code == "single") return scenarioItemBytes(demoMapItem(o.tileX, o.tileY, {1}), 0);
    if (code == "four") return scenarioItemBytes(demoMapItem(o.tileX, o.tileY, kDemoFourItems), 0);
    // This asks whether the code starts with "chest". The rest must be a number, since std::stoi
    // throws without digits: "chest14" leaves "14" and the slot value 14.
    if (code.rfind("chest", 0) == 0) {
        // A resource chest: a pile of one slot whose value names the kind (a single map item
        // would come without its slot).
        world::MapItemRecord chest = demoMapItem(o.tileX, o.tileY, {1});
        chest.mapItem = 0;
        chest.slots[0].values[1] = static_cast<uint32_t>(std::stoi(code.substr(5)));
        return scenarioItemBytes(chest, 1);
    }
    // Item codes not matched above end here, such as the table's "slots".
    return scenarioItemBytes(demoMapItem(o.tileX, o.tileY, {2, -2, 3}), 0);
}

}  // namespace

const std::vector<DemoMapObject>& demoMapObjects() {
    // The order here is the order of the object chunks in the stream.
    static const std::vector<DemoMapObject> objects = {
        {"BLDH", "BHK0", 0, 5, 5, 0},
        {"BLDH", "BDK0", 1, 19, 5, 0},
        {"BLDH", "BRG1", kNeutral, 12, 12, 0},
        {"BLDH", "BQST", kNeutral, 20, 13, 0},
        {"ARMH", "AHFM", 0, 4, 9, 3},
        {"ARMH", kDemoHeroStandInCode, 0, 5, 9, 1},
        {"ARMH", "AHFM", 0, 6, 9, 1},
        {"ARMH", "AHAR", 0, 7, 9, 2},
        {"ARMH", "ADFM", 1, 17, 11, 4},
        {"ARMH", kDemoManaUnitCode, 0, kDemoManaUnitX, kDemoManaUnitY, 1},
        {"BLDH", kDemoRallyGarrisonCode, 0, kDemoGatehouseX, kDemoGatehouseY, 0},
        {"ITMH", "single", kNeutral, 9, 3, 0},
        {"ITMH", "slots", kNeutral, 10, 16, 0},
        {"FTRH", "FTR1", kNeutral, 2, 2, 0},
        {"FTRH", "FTR1", kNeutral, 1, 8, 0},
        {"FTRH", "FTR2", kNeutral, 23, 3, 0},
        {"FTRH", "FTR2", kNeutral, 22, 17, 0},
        {"EFFH", kDemoEmitterId, kNeutral, 14, 7, 0},
        {"ITMH", "four", kNeutral, kDemoFourItemsX, kDemoFourItemsY, 0},
        {"ITMH", "chest14", kNeutral, kDemoChestsX, kDemoChestsY, 0},
        {"ITMH", "chest15", kNeutral, kDemoChestsX + 1, kDemoChestsY, 0},
        {"ITMH", "chest16", kNeutral, kDemoChestsX + 2, kDemoChestsY, 0},
        {"ITMH", "chest17", kNeutral, kDemoChestsX + 3, kDemoChestsY, 0},
        {"BLDH", kDemoShopCode, kNeutral, kDemoShopX, kDemoShopY, 0},
    };
    return objects;
}

std::vector<uint8_t> demoMapBytes(bool singleBattleSeats) {
    std::vector<game::PlayerHeader> sides = demoSides();
    // The seats have to be set before the side records are turned into bytes, which happens first
    // below.
    if (singleBattleSeats) {
        sides[0].editorSetting1 = 1;
        sides[1].editorSetting2 = 1;
    }
    std::vector<uint8_t> bytes;
    append(bytes, sideRecordsChunk(sides));
    append(bytes, sideSettingsChunk({}));
    append(bytes, demoBlocks());
    for (const DemoMapObject& o : demoMapObjects()) append(bytes, objectBytes(o));
    // DemoEditorWorld::placeChunks reads up to this chunk and refuses a stream without it.
    append(bytes, endChunk());
    return bytes;
}

bool writeDemoMap(const std::string& folder) {
    const std::vector<uint8_t> bytes = demoMapBytes();
    return platform::createFolder(folder + "/Scenario") &&
           platform::writeFileAtomically(folder + "/" + kDemoMapFile, bytes.data(), bytes.size());
}

// The flag is passed in and out: once it is false no further seed is written, and it stays false
// for the caller's next step.
void mapChunkSeeds(const std::string& root, bool& ok) {
    const std::string folder = root + "/map_chunks_fuzz";
    ok = ok && platform::createFolder(folder);
    // The first byte chooses play (even) or the editor (odd); the chunk stream follows.
    const auto seed = [&](const std::string& name, uint8_t mode, const std::vector<uint8_t>& chunks) {
        std::vector<uint8_t> bytes{mode};
        bytes.insert(bytes.end(), chunks.begin(), chunks.end());
        ok = ok && platform::writeFileAtomically(folder + "/" + name, bytes.data(), bytes.size());
    };
    const std::vector<uint8_t> demo = demoMapBytes();
    seed("demo_play", 0, demo);
    seed("demo_editor", 1, demo);
    rules::BuildingType building;
    building.code = rules::makeTypeCode("BHK0");
    // Two type records with only their codes set, and no end chunk after them, so the reader also
    // meets a stream that just stops.
    seed("type_overrides", 0, [&] {
        std::vector<uint8_t> v = buildingTypeChunk(building);
        rules::ArmyType army;
        army.code = rules::makeTypeCode("AHFM");
        append(v, armyTypeChunk(army));
        return v;
    }());
    // These payloads are made by hand instead of by the record writers: 20 bytes of 0xFF as an
    // item, three bytes under the tag "ZZZZ" and 24 zero bytes under "FTRU".
    seed("short_and_unknown", 1, [] {
        std::vector<uint8_t> v = chunkBytes("ITMH", std::vector<uint8_t>(20, 0xFF));
        append(v, chunkBytes("ZZZZ", {1, 2, 3}));
        append(v, chunkBytes("FTRU", std::vector<uint8_t>(24, 0)));
        append(v, endChunk());
        return v;
    }());
}

}  // namespace datakit
