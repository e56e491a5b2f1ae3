// The scenario chunk reader and the map block chunk writer.
//
// Framing: every tag this reader takes has a fixed body (MAPH: 16 bytes a block of the current
// map). A body shorter than that fails the load (-1) without acting on stale bytes; a longer
// one is read to its fixed size and the rest skipped, so the loader always finds the next head
// where the size word says. Tags without a record here ("ITMU", "FTRU" and anything unknown) are
// skipped whole.
#include "view/map_chunks.h"

#include <algorithm>
#include <vector>

#include "core/app_globals.h"
#include "core/dice.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/command_executor.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/item_records.h"
#include "net/net_session.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "rules/feature_packs.h"
#include "rules/item_table.h"
#include "rules/type_records.h"
#include "view/game_view.h"
#include "game/scenario_side_settings.h"
#include "view/terrain_types.h"
#include "world/building_records.h"
#include "world/experience.h"
#include "world/feature.h"
#include "world/feature_records.h"
#include "world/figures/effect_emitter.h"
#include "world/figures/feature_figure.h"
#include "world/figures/figure_base.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace view {

namespace {

using world::chunkTag;

constexpr int kBlockTiles = 10;
constexpr int kMaxUnitLevels = 19;
constexpr int kNeutralSide = net::kNeutralSide;
constexpr uint32_t kSendPauseMs = 5;
constexpr int16_t kSinglePileValue = 500;

constexpr uint32_t kUnitBody = 152;
constexpr uint32_t kBuildingBody = 152;
constexpr uint32_t kItemBody = 104;
constexpr uint32_t kFeatureBody = 24;
constexpr uint32_t kEmitterBody = 28;

// Where the scenario's objects go: whether this is play and a network game.
struct ReadMode {
    bool play = true;
    bool network = false;
};

ReadMode readMode() {
    ReadMode mode;
    mode.play = net::isPlayMode();
    mode.network = mode.play && game::gameMode() == game::kMultiplayer;
    return mode;
}

// The block grid of the current map: ceil(width / 10) x ceil(height / 10); 0 x 0 without a view.
void mapBlockGrid(int& columns, int& rows) {
    const GameView* view = gameView();
    columns = rows = 0;
    if (!view || view->mapWidth() <= 0 || view->mapHeight() <= 0) return;
    columns = (view->mapWidth() + kBlockTiles - 1) / kBlockTiles;
    rows = (view->mapHeight() + kBlockTiles - 1) / kBlockTiles;
}

bool tileOnMap(int32_t x, int32_t y) {
    const GameView* view = gameView();
    return view && x >= 0 && y >= 0 && x < view->mapWidth() && y < view->mapHeight();
}

bool pixelOnMap(int32_t x, int32_t y) {
    const GameView* view = gameView();
    return view && x >= 0 && y >= 0 && x < view->mapWidth() * world::kTileWidth &&
           y < view->mapHeight() * world::kTileHeight;
}

// The body size each tag takes; -1 for a tag whose body is skipped.
int64_t fixedBodySize(uint32_t tag) {
    if (tag == chunkTag("GBDH")) return rules::kBuildingTypeSize;
    if (tag == chunkTag("GAMH")) return rules::kArmyTypeSize;
    if (tag == chunkTag("SIDH")) return game::kSideRecordBytes;
    if (tag == chunkTag("SAIH") || tag == chunkTag("SAIU"))
        return game::kScenarioSideSettingsBytes * game::kScenarioSideSettingsCount;
    if (tag == chunkTag("BLDH") || tag == chunkTag("BLDU")) return kBuildingBody;
    if (tag == chunkTag("ARMH") || tag == chunkTag("ARMU")) return kUnitBody;
    if (tag == chunkTag("ITMH")) return kItemBody;
    if (tag == chunkTag("FTRH")) return kFeatureBody;
    if (tag == chunkTag("EFFH") || tag == chunkTag("EFFU")) return kEmitterBody;
    if (tag == chunkTag("ENDX")) return 0;
    if (tag == chunkTag("MAPH")) {
        int columns = 0, rows = 0;
        mapBlockGrid(columns, rows);
        return static_cast<int64_t>(columns) * rows * kMapBlockBytes;
    }
    return -1;
}

// After each creation request of a network game the host gets time to answer id requests.
void afterCreationSent(const ReadMode& mode) {
    if (mode.network) platform::sleepMs(kSendPauseMs);
    if (mode.play) {
        if (net::NetSession* session = core::appGlobals().session) session->pumpSession(net::executeCommand, 0);
    }
}

bool sideTakesPart(int side) { return side == kNeutralSide || game::playerHeader(side).active != 0; }

// A whole record as the world's codecs read it: the chunk head, then the body.
std::vector<uint8_t> withHead(uint32_t tag, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> whole;
    platform::ByteWriter out(whole);
    world::writeChunkHead(out, tag, static_cast<uint32_t>(body.size() + world::kChunkHeadSize));
    out.bytes(body.data(), body.size());
    return whole;
}

// ---- type overrides

void overrideBuildingType(const std::vector<uint8_t>& body) {
    platform::ByteReader in(body.data(), body.size());
    rules::BuildingType type;
    if (!rules::readBuildingType(in, type)) return;
    if (rules::BuildingType* loaded = rules::findBuildingType(type.code)) *loaded = type;
}

void overrideArmyType(const std::vector<uint8_t>& body) {
    platform::ByteReader in(body.data(), body.size());
    rules::ArmyType type;
    if (!rules::readArmyType(in, type)) return;
    if (rules::ArmyType* loaded = rules::findUnitType(type.code)) *loaded = type;
}

// ---- sides

void readSideSettings(const std::vector<uint8_t>& body, const ReadMode& mode) {
    if (mode.play) return;
    platform::ByteReader in(body.data(), body.size());
    for (int side = 0; side < game::kScenarioSideSettingsCount; ++side) {
        game::ScenarioSideSettings settings;
        if (!game::readScenarioSideSettings(in, settings)) return;
        // The computer player's settings file is looked up by name: anything but a bare file
        // name counts as none.
        if (settings.aiFile[0] && !platform::isSafeFileName(settings.aiFile)) settings.aiFile[0] = '\0';
        game::setScenarioSideSettings(side, settings);
    }
}

// ---- buildings and units

// The mines "BRG0"-"BRS2": their third letter names the resource, the digit the amount.
void setMineStock(rules::TypeCode code, world::BuildingStats& stats) {
    const char b = static_cast<char>(code & 0xFF), r = static_cast<char>(code >> 8 & 0xFF);
    const char letter = static_cast<char>(code >> 16 & 0xFF), digit = static_cast<char>(code >> 24 & 0xFF);
    if (b != 'B' || r != 'R' || digit < '0' || digit > '2') return;
    int resource = -1;
    switch (letter) {
        case 'G': resource = 0; break;
        case 'M': resource = 1; break;
        case 'S': resource = 2; break;
        case 'C': resource = 3; break;
        default: return;
    }
    static constexpr int16_t kStock[] = {3000, 8000, 15000};
    stats.resourceLeft[resource] = kStock[digit - '0'];
}

void readBuilding(const std::vector<uint8_t>& body, const ReadMode& mode) {
    const std::vector<uint8_t> whole = withHead(world::kScenarioBuildingTag, body);
    platform::ByteReader in(whole.data(), whole.size());
    world::ScenarioBuildingRecord record;
    // The record's codec refuses a side outside 0-6 (its statistics' player) and other bad fields.
    if (!world::readScenarioBuildingRecord(in, record)) return;
    if (!pixelOnMap(record.pixelX, record.pixelY)) return;
    setMineStock(record.code, record.stats);
    const int side = record.stats.player;
    if (!sideTakesPart(side) || !net::controlsPlayer(side)) return;
    net::CreateBuildingRequest request;
    request.code = record.code;
    request.figureValues = {record.state, record.direction, record.frame};
    request.x = static_cast<int16_t>(record.pixelX);
    request.y = static_cast<int16_t>(record.pixelY);
    request.stats = record.stats;
    request.noFill = true;  // the record carries its statistics
    request.side = side;
    net::sendCreateBuilding(request);
    afterCreationSent(mode);
}

void readUnit(const std::vector<uint8_t>& body, const ReadMode& mode) {
    platform::ByteReader in(body.data(), body.size());
    net::CreateUnitRequest request;
    net::CreateUnitCommand& c = request.command;
    c.code = in.u32();
    c.side = in.i32();
    const int32_t pixelX = in.i32();
    const int32_t pixelY = in.i32();
    if (!world::readUnitStats(in, c.stats) || !in.ok()) return;
    // The side that controls the unit (at 4) and the side it counts for (in its statistics). A
    // scenario saved by the editor stores 6 at 4 for every unit: the unit is its statistics' side's,
    // created by the machine that controls that side.
    if (!net::validSide(c.side) || !net::validSide(c.stats.side) || !pixelOnMap(pixelX, pixelY)) return;
    if (c.side == kNeutralSide) c.side = c.stats.side;
    if (mode.play) {
        const int levels = std::clamp<int>(c.stats.level, 0, kMaxUnitLevels);
        c.stats.level = 0;
        for (int i = 0; i < levels; ++i) world::levelUp(c.code, c.stats);
    }
    if (!sideTakesPart(c.stats.side) || !net::controlsPlayer(c.side)) return;
    c.id = -1;
    c.x = static_cast<int16_t>(pixelX);
    c.y = static_cast<int16_t>(pixelY);
    c.retinue = 1;
    c.retinueSlot = -1;
    request.experienceBonus = 0;
    request.fillStats = !mode.play;
    request.skipFill = !mode.play;
    net::sendCreateUnit(request);
    afterCreationSent(mode);
}

// ---- item piles

void sendToAll(uint16_t code, const uint8_t* payload, uint32_t length) {
    world::unitServices().sendCommand(code, payload, length, true);
}

// A random treasure for a -2 slot: the host alone rolls it, so it draws on this machine's own
// dice and leaves the shared game dice in step with the other machines.
rules::ItemSlot hostRolledTreasure() {
    core::DiceGenerator shared = core::dice();
    core::dice() = core::machineDice();
    const rules::ItemSlot slot = rules::itemTable().randomTreasure(true, true);
    core::machineDice() = core::dice();
    core::dice() = shared;
    return slot;
}

void readItemPile(const std::vector<uint8_t>& body, const ReadMode& mode) {
    world::WorldState* world = world::currentWorld();
    if (!world) return;
    if (!mode.play) {
        // The editor: the pile and its figure straight from the record; off-map tiles and
        // positions are refused by the loader.
        world::ObjectPool* pool = world->objectPool();
        platform::ByteReader in(body.data(), body.size());
        world::ItemFigure* figure = pool ? world::loadScenarioItem(in, *pool, -1) : nullptr;
        if (!figure || !figure->owner || figure->owner->kind != world::kItem) return;
        auto* item = static_cast<world::Item*>(figure->owner);
        if (world::GridCell* cell = world->grid().cellAt(item->record.tileX, item->record.tileY, 0)) cell->groundItem = item;
        return;
    }
    if (!net::isHost()) return;
    platform::ByteReader in(body.data(), body.size());
    world::ScenarioItemRecord record;
    if (!world::readScenarioItemBody(in, record)) return;
    const world::FigurePlacement& p = record.placement;
    if (!pixelOnMap(p.pixelX, p.pixelY) || !tileOnMap(record.item.tileX, record.item.tileY)) return;
    int tileX = 0, tileY = 0;
    GameView::pixelToTile(p.pixelX, p.pixelY, tileX, tileY);

    net::ItemPileCommand pile;
    pile.x = tileX;
    pile.y = tileY;
    pile.pileId = world->registry().nextFreeId(kNeutralSide);
    if (pile.pileId < 0) return;
    if (record.item.mapItem) {
        pile.figureGiven = 1;
        pile.pixelX = static_cast<int16_t>(p.direction);  // 20
        pile.reserved22[0] = static_cast<uint8_t>(kSinglePileValue & 0xFF);
        pile.reserved22[1] = static_cast<uint8_t>(kSinglePileValue >> 8);
        pile.state = static_cast<int16_t>(p.state);          // 26
        pile.direction = static_cast<int16_t>(p.direction);  // 28
        pile.frame = static_cast<int16_t>(p.frame);          // 30
        const auto bytes = net::packItemPile(pile);
        sendToAll(net::kItemPileCode, bytes.data(), static_cast<uint32_t>(bytes.size()));
        return;
    }
    const int count = std::clamp<int>(record.item.count, 0, world::MapItemRecord::kSlots);
    for (int k = 0; k < count; ++k) {
        rules::ItemSlot slot = record.item.slots[k];
        if (slot.itemIndex() == -2) {
            slot = hostRolledTreasure();
            slot.values[2] = static_cast<uint32_t>(p.pixelX);
            slot.values[3] = static_cast<uint32_t>(p.pixelY);
        }
        if (k == 0) {
            net::ItemPileCommand first = pile;
            first.direction = 4;  // 28
            const auto bytes = net::packItemPile(first);
            sendToAll(net::kItemPileCode, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        net::PutItemCommand put;
        put.item = slot;
        put.unique = -1;
        put.slot = static_cast<int16_t>(k);
        put.holderId = pile.pileId;
        put.holderIsPile = 1;
        put.keepUnique = 0;
        put.count = static_cast<int16_t>(count);
        const auto putBytes = net::packPutItem(put);
        sendToAll(net::kPutItemCode, putBytes.data(), static_cast<uint32_t>(putBytes.size()));
        net::PileCountCommand counted;
        counted.pileId = pile.pileId;
        counted.count = static_cast<int16_t>(count);
        const auto countBytes = net::packPileCount(counted);
        sendToAll(net::kPileCountCode, countBytes.data(), static_cast<uint32_t>(countBytes.size()));
    }
}

// ---- features and emitters

void readFeature(const std::vector<uint8_t>& body) {
    platform::ByteReader peek(body.data(), body.size());
    const rules::TypeCode code = peek.u32();
    if (rules::findFeaturePackIndex(code) < 0) return;
    world::WorldState* world = world::currentWorld();
    world::ObjectPool* pool = world ? world->objectPool() : nullptr;
    if (!pool) return;
    platform::ByteReader in(body.data(), body.size());
    world::loadScenarioFeature(in, *pool, kNeutralSide);
}

void readEmitter(const std::vector<uint8_t>& body) {
    const std::vector<uint8_t> whole = withHead(world::kEmitterScenarioTag, body);
    platform::ByteReader in(whole.data(), whole.size());
    world::EmitterRecord record;
    if (!world::readEmitterRecord(in, world::kEmitterScenarioTag, record)) return;
    if (!pixelOnMap(record.pixelX, record.pixelY)) return;
    world::WorldState* world = world::currentWorld();
    if (!world || !world->objectPool()) return;
    world::createParticleEmitter(record.pixelX, record.pixelY, record.id);
}

// ---- map blocks

void readMapBlocks(const std::vector<uint8_t>& body) {
    GameView* view = gameView();
    int columns = 0, rows = 0;
    mapBlockGrid(columns, rows);
    if (!view) return;
    TerrainSystem& terrain = view->terrain();
    platform::ByteReader in(body.data(), body.size());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            MapBlock block;
            readMapBlock(in, block);
            if (!in.ok()) break;
            if (MapBlock* target = terrain.block(column, row)) *target = block;
        }
    }
    terrain.resolveMapBlockTypes();
    terrain.prepareMapBlocks();
}

void finishMap() {
    if (GameView* view = gameView()) {
        view->setWorldLoaded();
        view->requestRedraw();
    }
}

bool skipBytes(platform::File& file, int64_t count) {
    return count <= 0 || file.seek(count, platform::SeekCurrent) >= 0;
}

}  // namespace

int readScenarioChunks(uint32_t tag, uint32_t size, platform::File& file) {
    if (size < world::kChunkHeadSize) return -1;
    const int64_t body = static_cast<int64_t>(size) - world::kChunkHeadSize;
    const int64_t fixed = fixedBodySize(tag);
    if (fixed < 0) return skipBytes(file, body) ? 0 : -1;
    if (body < fixed) {
        // Too short for its record: nothing is taken from it and the load fails.
        skipBytes(file, body);
        return -1;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(fixed));
    const int64_t got = fixed > 0 ? file.read(bytes.data(), bytes.size()) : 0;
    if (got != fixed) {
        skipBytes(file, body - std::max<int64_t>(got, 0));
        return -1;
    }
    if (!skipBytes(file, body - fixed)) return -1;

    const ReadMode mode = readMode();
    if (tag == chunkTag("GBDH")) {
        overrideBuildingType(bytes);
    } else if (tag == chunkTag("GAMH")) {
        overrideArmyType(bytes);
    } else if (tag == chunkTag("SIDH")) {
        platform::ByteReader in(bytes.data(), bytes.size());
        const GameView* view = gameView();
        game::readSideRecords(in, !mode.play, view ? view->mapWidth() : 0, view ? view->mapHeight() : 0);
    } else if (tag == chunkTag("SAIH") || tag == chunkTag("SAIU")) {
        readSideSettings(bytes, mode);
    } else if (tag == chunkTag("BLDH") || tag == chunkTag("BLDU")) {
        readBuilding(bytes, mode);
    } else if (tag == chunkTag("ARMH") || tag == chunkTag("ARMU")) {
        readUnit(bytes, mode);
    } else if (tag == chunkTag("ITMH")) {
        readItemPile(bytes, mode);
    } else if (tag == chunkTag("FTRH")) {
        readFeature(bytes);
    } else if (tag == chunkTag("EFFH") || tag == chunkTag("EFFU")) {
        readEmitter(bytes);
    } else if (tag == chunkTag("MAPH")) {
        readMapBlocks(bytes);
    } else if (tag == chunkTag("ENDX")) {
        finishMap();
    }
    return 0;
}

void writeMapBlock(platform::ByteWriter& out, const MapBlock& block) {
    out.u32(block.code);
    out.i16(block.index);
    out.u8(block.quadrant);
    out.u8(block.animated);
    out.u8(block.frame);
    out.u8(block.frameCount);
    out.u8(block.unused);
    out.u8(block.sizeKind);
    out.u32(block.nextFrameTime);
}

void readMapBlock(platform::ByteReader& in, MapBlock& block) {
    block.code = in.u32();
    block.index = in.i16();
    block.quadrant = in.u8();
    block.animated = in.u8();
    block.frame = in.u8();
    block.frameCount = in.u8();
    block.unused = in.u8();
    block.sizeKind = in.u8();
    block.nextFrameTime = in.u32();
}

int writeMapChunk(platform::File& file) {
    const GameView* view = gameView();
    int columns = 0, rows = 0;
    mapBlockGrid(columns, rows);
    if (!view) return -1;
    // The whole chunk is built first and written in one go.
    std::vector<uint8_t> chunk;
    platform::ByteWriter out(chunk);
    world::writeChunkHead(out, chunkTag("MAPH"),
                          static_cast<uint32_t>(kMapBlockBytes * columns * rows + world::kChunkHeadSize));
    const TerrainSystem& terrain = view->terrain();
    const MapBlock empty;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The animation's place is written as a reader sets it (frame 0, no next time), so a
            // map saved twice gives the same bytes.
            const MapBlock* held = terrain.block(column, row);
            MapBlock block = held ? *held : empty;
            block.frame = 0;
            block.nextFrameTime = 0;
            writeMapBlock(out, block);
        }
    }
    return file.write(chunk.data(), chunk.size()) == static_cast<int64_t>(chunk.size()) ? 0 : -1;
}

}  // namespace view
