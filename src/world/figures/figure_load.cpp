// The figure chunks of a saved game read back into the world.
#include "world/figures/figure_load.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_records.h"
#include "world/feature_records.h"
#include "world/figures/animated_effect.h"
#include "world/figures/army_figure.h"
#include "world/figures/building_figure.h"
#include "world/figures/effect_emitter.h"
#include "world/figures/feature_figure.h"
#include "world/figures/figure_map.h"
#include "world/movement_grid.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/timed_effects.h"
#include "world/unit.h"
#include "world/unit_record.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr uint32_t kArmyTag = chunkTag("SDSA");
constexpr uint32_t kUnitTag = chunkTag("SDAA");
constexpr uint32_t kTimedEffectTag = chunkTag("SSPC");
constexpr uint32_t kOrderTag = chunkTag("SDOO");
constexpr uint32_t kOrderEndTag = chunkTag("SDOE");
constexpr uint32_t kQueueTag = chunkTag("SDOQ");
constexpr uint32_t kChildTag = chunkTag("SDIE");
constexpr uint32_t kChildEmitterTag = chunkTag("SEMC");
// An army figure saved in this state stands for nothing: its chunks are read and dropped.
constexpr int32_t kDroppedArmyState = 3;
// The selection holds at most this many units.
constexpr int kMaxSelectedOnLoad = 32;

// checkFigureChunks and loadFigureChunks both stop at the first tag that is not in this list, so a
// chunk kind added to the figure save has to be entered here too, or reading ends in front of it.
constexpr uint32_t kFigureTags[] = {kArmyTag,         kBuildingFigureTag, kFeatureFigureTag, kItemFigureTag,
                                    kEmitterSaveTag,  kChildTag,          kChildEmitterTag,  kUnitTag,
                                    kTimedEffectTag,  kOrderTag,          kOrderEndTag,      kFlameRecordTag,
                                    kBuildingRecordTag, kQueueTag};
// The chunks that open a figure.
constexpr uint32_t kOpeningTags[] = {kArmyTag, kBuildingFigureTag, kFeatureFigureTag, kItemFigureTag, kEmitterSaveTag};

// Reads from a copy of the reader, so the caller's place does not move. Fewer bytes than a chunk
// head give 0, which the loops take as the end of the figure chunks.
uint32_t nextTag(const platform::ByteReader& in) {
    if (in.remaining() < kChunkHeadSize) return 0;
    platform::ByteReader peek = in;
    return peek.u32();
}

bool opensFigure(uint32_t tag) { return std::find(std::begin(kOpeningTags), std::end(kOpeningTags), tag) != std::end(kOpeningTags); }

// Skips whole chunks by their size words up to the next chunk that opens a figure or is no
// figure chunk at all.
bool skipFigureGroup(platform::ByteReader& in) {
    for (uint32_t tag = nextTag(in); tag != 0 && isFigureChunkTag(tag) && !opensFigure(tag); tag = nextTag(in)) {
        SaveChunk head;
        readChunkHead(in, head);
        // The size word counts the head as well: a smaller size would take the subtraction below
        // zero, and the second test keeps the skip within the bytes that are left.
        if (head.size < kChunkHeadSize || head.size - kChunkHeadSize > in.remaining()) return false;
        in.skip(head.size - kChunkHeadSize);
    }
    return true;
}

// The signs are tested before the division because integer division rounds towards zero: x = -1
// would come out as tile 0 and pass as on the map.
bool pixelOnGrid(const MovementGrid& grid, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x / kTileWidth < grid.width && y / kTileHeight < grid.height;
}

// The figure in its map row, owned by the object.
void placeOwned(Figure& figure, GameObject& owner, int32_t x, int32_t y) {
    figure.placeAt(x, y, &owner);
    // When placeAt has given the figure this owner, nothing is left to do. Otherwise the owner,
    // pixel and tile are set by hand, all before the insertion, because insertFigureInRow takes
    // the row and column from the tile and reads the owner for its side list and footprint.
    if (figure.owner == &owner) return;
    figure.owner = &owner;
    figure.pixelX = static_cast<int16_t>(x);
    figure.pixelY = static_cast<int16_t>(y);
    figure.tileX = static_cast<int16_t>(x / kTileWidth);
    figure.tileY = static_cast<int16_t>(y / kTileHeight);
    if (FigureMap* map = figureMap()) map->insertFigureInRow(&figure);
}

// Checks the whole figure record first, then spawns the figure and its unit, ties them together,
// places them and writes the saved state over them. The child effects and the unit record are
// taken from the stream last, in that order.
bool loadArmy(platform::ByteReader& in, WorldState& world) {
    ArmyFigureRecord record;
    if (!readArmyFigureRecord(in, record)) return false;
    // The army chunk itself is already read, so only the chunks hanging on it are skipped. Success
    // here means that loading goes on with the next figure.
    if (record.state == kDroppedArmyState) return skipFigureGroup(in);
    UnitStats stats;
    // The stats are decoded before anything is spawned, so a bad block is refused with nothing to
    // give back.
    platform::ByteReader statsIn(record.stats, sizeof record.stats);
    if (!readUnitStats(statsIn, stats)) return false;
    if (!rules::findUnitType(record.code) || !ObjectRegistry::validSide(record.side) ||
        !pixelOnGrid(world.grid(), record.pixelX, record.pixelY))
        return false;
    ObjectPool* pool = world.objectPool();
    if (!pool) return false;
    ArmyFigure* figure = pool->spawnArmyFigure();
    if (!figure) return false;
    // The mask keeps the direction within 0 to 7, so a saved 9 becomes 1.
    figure->init(record.code, 0, record.direction & 7, 0, record.serial);
    Unit* unit = pool->spawnUnit(static_cast<int16_t>(record.side), figure, -2);
    if (!unit) {
        // No unit owns the figure yet and it has not been placed, so it goes straight back to the
        // pool. Failures further down leave figure and unit in the world for the caller to free.
        pool->releaseByType(figure);
        return false;
    }
    unit->initStats(stats, 0, -1);
    figure->attachWorldUnit(*unit);
    placeOwned(*figure, *unit, record.pixelX, record.pixelY);
    // Restoring comes after the placement so that the saved values are the last ones written. The
    // fields set one by one below follow for the same reason.
    figure->restoreArmyFigure(record);
    figure->stepAction = record.stepAction;
    figure->targetTileX = record.targetTileX;
    figure->targetTileY = record.targetTileY;
    figure->largestSize = record.largestSize;
    figure->percentage = record.percentage;
    figure->idleLoop = record.idleLoop;
    figure->idleFrameCount = record.idleFrameCount;
    figure->nextIdleFrame = record.nextIdleFrame;
    figure->singleFacing = record.singleFacing;
    if (!readChildEffectChunks(in, figure)) return false;
    // The unit record may be absent. The unit then keeps what initStats gave it from the figure
    // record.
    if (nextTag(in) == kUnitTag && !readUnitChunks(*unit, in)) return false;
    // registerLoadedObjects walks the side lists, so a unit missing from them would not get back
    // on its saved id.
    unit->joinSideList();
    // Both flags can come with the unit record, so they are tested only after it is read. A unit
    // with either one set marks no footprint here.
    if (!unit->inside && !unit->died) unit->markFootprint(0);
    return true;
}

// Follows the same order as loadArmy: check, spawn, place, restore, then the chunks that hang on
// the figure. The side is taken from the player field of the stats and not from a field of its
// own.
bool loadBuilding(platform::ByteReader& in, WorldState& world) {
    BuildingFigureRecord record;
    if (!readBuildingFigureRecord(in, record)) return false;
    const int side = record.stats.player;
    if (!rules::findBuildingType(record.code) || !ObjectRegistry::validSide(side) || !checkBuildingStats(record.stats) ||
        !pixelOnGrid(world.grid(), record.pixelX, record.pixelY))
        return false;
    ObjectPool* pool = world.objectPool();
    if (!pool) return false;
    BuildingFigure* figure = pool->spawnBuildingFigure();
    if (!figure) return false;
    // A negative saved frame starts at 0, and the mask keeps the direction within 0 to 7.
    figure->init(record.code, record.state, record.direction & 7, std::max(record.frame, 0), record.serial);
    Building* building = pool->spawnBuilding(static_cast<int16_t>(side), figure, -2);
    if (!building) {
        pool->releaseByType(figure);
        return false;
    }
    building->initStats(record.stats);
    placeOwned(*figure, *building, record.pixelX, record.pixelY);
    figure->restoreBuildingFigure(record);
    if (!readChildEffectChunks(in, figure)) return false;
    // There may be no flame chunk or several in a row. They have to follow the child effects: a
    // child chunk behind them would be left for loadFigureChunks, which refuses it.
    while (nextTag(in) == kFlameRecordTag) {
        FlameRecord flame;
        if (!readFlameRecord(in, flame)) return false;
        figure->startBuildingFlame(flame.index);
    }
    if (nextTag(in) == kBuildingRecordTag && !readBuildingChunks(*building, in)) return false;
    building->joinSideList();
    building->markFootprintQuiet();
    return true;
}

bool loadFeatureOrItem(platform::ByteReader& in, WorldState& world, uint32_t tag) {
    SaveChunk head;
    readChunkHead(in, head);
    const uint32_t size = tag == kFeatureFigureTag ? kFeatureFigureSize : kItemFigureSize;
    if (head.size != size) return false;
    // The body is read from a copy while the main reader steps over the whole chunk, so the next
    // chunk is found at the right place however much the feature or item loader takes.
    platform::ByteReader body = in;
    in.skip(size - kChunkHeadSize);
    if (!in.ok()) return false;
    ObjectPool* pool = world.objectPool();
    if (!pool) return false;
    Figure* figure = nullptr;
    if (tag == kFeatureFigureTag)
        figure = loadSavedFeature(body, *pool, kNeutralSide);
    else
        figure = loadSavedItem(body, *pool, -1);  // the piles get their ids with the item bookkeeping
    // A feature of a type this game does not know is left out with its effects.
    return figure ? readChildEffectChunks(in, figure) : skipFigureGroup(in);
}

// An emitter whose point lies off the grid is left out without refusing the file: its record is
// read whole, so the reader stands at the next chunk either way.
bool loadEmitter(platform::ByteReader& in, WorldState& world) {
    EmitterRecord record;
    if (!readEmitterRecord(in, kEmitterSaveTag, record)) return false;
    if (pixelOnGrid(world.grid(), record.pixelX, record.pixelY)) createParticleEmitter(record.pixelX, record.pixelY, record.id);
    return true;
}

}  // namespace

bool isFigureChunkTag(uint32_t tag) {
    return std::find(std::begin(kFigureTags), std::end(kFigureTags), tag) != std::end(kFigureTags);
}

// The reader comes by value, so the caller's place stays. Each chunk is stepped over by its size
// word and its content read from a copy, so the walk does not depend on how much a codec reads.
// Child, order, queue and flame chunks are checked for their size word alone.
bool checkFigureChunks(platform::ByteReader in, int mapWidth, int mapHeight) {
    // Units and buildings share these marks, so a unit and a building with the same id are refused
    // too.
    std::vector<uint8_t> seen(kIdCount, 0);
    int selected = 0;
    const auto onMap = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x / kTileWidth < mapWidth && y / kTileHeight < mapHeight;
    };
    // An id of -1 leaves no mark and may appear many times. Other ids must be valid before they
    // are used as an index into the marks.
    const auto takeId = [&](int32_t id) {
        if (id == -1) return true;
        if (!ObjectRegistry::validId(id) || seen[static_cast<size_t>(id)]) return false;
        seen[static_cast<size_t>(id)] = 1;
        return true;
    };
    bool dropped = false;  // the chunks of an army figure saved as nothing
    for (uint32_t tag = nextTag(in); tag != 0 && isFigureChunkTag(tag); tag = nextTag(in)) {
        platform::ByteReader chunk = in;
        SaveChunk head;
        readChunkHead(in, head);
        if (head.size < kChunkHeadSize || head.size - kChunkHeadSize > in.remaining()) return false;
        in.skip(head.size - kChunkHeadSize);
        // The next opening chunk ends a dropped group. If it is an army chunk, the flag is set
        // anew from its state just below.
        if (opensFigure(tag)) dropped = false;
        if (tag == kArmyTag) {
            ArmyFigureRecord record;
            if (!readArmyFigureRecord(chunk, record)) return false;
            dropped = record.state == kDroppedArmyState;
            // Code, side and place of a dropped army are not checked, and its unit chunk claims no
            // id and does not count as selected.
            if (dropped) continue;
            if (!rules::anyUnitTypeRowHolds(record.code) || !ObjectRegistry::validSide(record.side) || !onMap(record.pixelX, record.pixelY))
                return false;
        } else if (tag == kUnitTag && !dropped) {
            UnitRecord record;
            // The unit codec starts at the payload, while the figure codecs above read the chunk
            // head themselves, so the head is skipped here by hand.
            chunk.skip(kChunkHeadSize);
            if (head.size != kUnitRecordSize || !readUnitRecordPayload(chunk, record) || !checkUnitRecord(record, mapWidth, mapHeight) ||
                !takeId(record.id))
                return false;
            // The count goes up for selected units alone: the 32nd still passes and the 33rd
            // refuses the file.
            if (record.selected && ++selected > kMaxSelectedOnLoad) return false;
        } else if (tag == kTimedEffectTag) {
            if (head.size != kTimedEffectChunkSize) return false;
        } else if (tag == kBuildingFigureTag) {
            BuildingFigureRecord record;
            if (!readBuildingFigureRecord(chunk, record) || !rules::findBuildingType(record.code) ||
                !ObjectRegistry::validSide(record.stats.player) || !checkBuildingStats(record.stats) ||
                !onMap(record.pixelX, record.pixelY))
                return false;
        } else if (tag == kBuildingRecordTag) {
            BuildingSaveRecord record;
            chunk.skip(kChunkHeadSize);
            // A resource building may keep up to 8 workers: the loader checks its record exactly.
            if (!readBuildingRecordPayload(chunk, record) || head.size != buildingRecordSize(record.offerActive != 0) ||
                !checkBuildingRecord(record, true) || !takeId(record.id))
                return false;
        } else if (tag == kFeatureFigureTag) {
            FeatureFigureRecord record;
            if (!readFeatureFigureRecord(chunk, record) || !onMap(record.placement.pixelX, record.placement.pixelY)) return false;
        } else if (tag == kItemFigureTag) {
            ItemFigureRecord record;
            if (!readItemFigureRecord(chunk, record) || !onMap(record.placement.pixelX, record.placement.pixelY)) return false;
        } else if (tag == kEmitterSaveTag) {
            EmitterRecord record;
            // The place is not tested, because loadEmitter passes over an emitter off the grid.
            if (!readEmitterRecord(chunk, kEmitterSaveTag, record)) return false;
        }
    }
    return true;
}

bool loadFigureChunks(platform::ByteReader& in, WorldState& world) {
    // One turn reads a figure together with the chunks that belong to it, since the load functions
    // consume those themselves. The tag seen here should therefore open a figure; for other tags
    // read stays false.
    for (uint32_t tag = nextTag(in); tag != 0 && isFigureChunkTag(tag); tag = nextTag(in)) {
        bool read = false;
        if (tag == kArmyTag)
            read = loadArmy(in, world);
        else if (tag == kBuildingFigureTag)
            read = loadBuilding(in, world);
        else if (tag == kFeatureFigureTag || tag == kItemFigureTag)
            read = loadFeatureOrItem(in, world, tag);
        else if (tag == kEmitterSaveTag)
            read = loadEmitter(in, world);
        // A child chunk without the figure it belongs to.
        if (!read || !in.ok()) return false;
    }
    return in.ok();
}

bool registerLoadedObjects(WorldState& world) {
    ObjectRegistry& registry = world.registry();
    for (int side = 0; side < kSideCount; ++side) {
        // Cleared for all sides first, so a side without a hero ends with null and -1 and not with
        // an object from before the load.
        registry.sideHero[side] = nullptr;
        registry.sideHeroId[side] = -1;
    }
    for (int side = 0; side < kSideCount; ++side)
        for (GameObject* object = registry.sideList(side); object; object = object->sideNext) {
            if (object->kind != kUnit && object->kind != kBuilding) continue;
            if (!registry.relinkLoadedId(*object)) return false;
            if (object->kind != kUnit) continue;
            Unit& unit = static_cast<Unit&>(*object);
            if (unit.isHero() && side < kSideCount) {
                // A later hero in the side list replaces an earlier one, so with several heroes
                // the last in the list stands.
                registry.sideHero[side] = &unit;
                registry.sideHeroId[side] = unit.id;
            }
        }
    return true;
}

}  // namespace world
