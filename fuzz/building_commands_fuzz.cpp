// Feeds arbitrary payloads to the handlers of the building and removal commands a peer may send:
// 260 (buildings handed to a side), 323 (a change of side), 541 (a conversion's warning), 507 (a
// removal), 600 (a destruction) and 261 (a conversion start), on a world of a few buildings with
// their figures. After each command every building must still be in exactly the side list of
// its side, with a side 0-6, hit points within 0..maximum and a garrison count -1..4.
//
// Input: byte 0 makes this machine the host (bit 0); then commands of 21 bytes each: a code
// selector, a sender (its low bit: the host's or a guest's player), and 19 payload bytes of
// which the command's length is taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/building_command_handlers.h"
#include "net/object_commands.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace {

constexpr int kBuildings = 6;
constexpr const char* kCodes[kBuildings] = {"BKH0", "BKD0", "BHBA", "BRDG", "BMFL", "BTDW"};

void require(bool condition) {
    if (!condition) std::abort();
}

struct Stage {
    world::WorldState world;
    world::FigureMap map;
    world::Building* buildings[kBuildings] = {};

    Stage() {
        world::setCurrentWorld(&world);
        world::setFigureMap(&map);
        map.initFigureMap(64);
        rules::TypeTables& tables = rules::typeTables();
        tables.buildingCount = 0;
        for (const char* code : kCodes) {
            rules::BuildingType& row = tables.buildings[tables.buildingCount++];
            row.code = rules::makeTypeCode(code);
            row.footprint.width = row.footprint.height = 3;
        }
        world::ObjectPool& pool = *world.objectPool();
        for (int i = 0; i < kBuildings; ++i) {
            world::Building* b = pool.spawnBuilding(static_cast<int16_t>(i % 3 == 2 ? 6 : i % 2), pool.spawnBuildingFigure(), -1);
            require(b != nullptr);
            b->figure->init(rules::makeTypeCode(kCodes[i]), 0, 0, 0, -1);
            b->figure->owner = b;
            b->figure->tileX = static_cast<int16_t>(5 + 6 * i);
            b->figure->tileY = static_cast<int16_t>(10 + i);
            map.insertFigureInRow(b->figure);
            world::BuildingStats stats;
            stats.maxHp = stats.hp = 300;
            stats.player = b->side;
            b->initStats(stats);
            if (!b->inSideList) b->joinSideList();
            buildings[i] = b;
        }
    }
};

void checkWorld(Stage& stage) {
    for (world::Building* b : stage.buildings) {
        require(b->side >= 0 && b->side <= 6);
        require(b->stats.hp >= 0 && b->stats.hp <= b->stats.maxHp);
        require(b->garrisonCount >= -1 && b->garrisonCount <= 4);
        int lists = 0;
        for (int side = 0; side < world::kSideCount; ++side)
            for (world::GameObject* o = stage.world.registry().sideList(side); o; o = o->sideNext)
                if (o == b) lists += side == b->side ? 1 : 100;
        require(lists == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Removals and destructions take buildings out of play for good: a fresh stage once one has.
    static Stage* stage = new Stage();
    if (size < 1) return 0;
    for (world::Building* b : stage->buildings) {
        if (b->isDead() || stage->world.registry().findObject(b->id) != b) {
            delete stage;
            stage = new Stage();
            break;
        }
    }
    world::setHostForTest((data[0] & 1) != 0);
    // Fresh sides and hit points for every input.
    for (int i = 0; i < kBuildings; ++i) {
        world::Building* b = stage->buildings[i];
        const int side = i % 3 == 2 ? 6 : i % 2;
        if (b->side != side) b->changeSide(side);
        b->stats.hp = b->stats.maxHp;
        b->underConstruction = i == 2 ? 1 : 0;
        b->garrisonCount = 0;
    }
    static const uint32_t kLengths[6] = {19, 10, 2, 3, 8, 4};
    for (size_t at = 1; at + 21 <= size; at += 21) {
        const int which = data[at] % 6;
        const int32_t sender = data[at + 1] & 1 ? 100 : 200;
        const uint8_t* payload = data + at + 2;
        const uint32_t length = kLengths[which];
        switch (which) {
            case 0: net::handBuildingsToSide(payload, length, sender); break;
            case 1: net::applyBuildingSide(payload, length, sender); break;
            case 2: net::applyConversionWarning(payload, length, sender); break;
            case 3: net::applyRemoveObject(payload, length, sender); break;
            case 4: net::applyObjectDestroyed(payload, length, sender); break;
            default: net::applyConversionStart(payload, length, sender); break;
        }
        checkWorld(*stage);
    }
    return 0;
}
