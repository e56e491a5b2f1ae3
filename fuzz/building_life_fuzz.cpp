// Feeds arbitrary payloads to the handlers of the building life, transport and garrison
// commands (252, 272-274, 276, 519-525, 528, 529) on a small world made afresh for every input:
// a 24 x 16 map, a tower with two units in its garrison, a mine, a keep and a site under
// construction (ids 0-3), and units of three sides (ids 4-11; 6 a boat carrying two). After each command every
// building must still be in exactly the side list of its side with hit points within
// 0..maximum, a garrison count of -1..4 (a resource building's worker count 0..8), and every
// unit a side 0-6 and at most 8 carried units.
//
// Input: byte 0 makes this machine the host (bit 0); then commands of 36 bytes each: a code
// selector and 35 payload bytes of which the command's length is taken. The objects have small
// ids, so small ids in a payload name them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ascii_map.h"
#include "net/building_life_commands.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/game_services.h"
#include "world/object_pool.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"
#include "world/world_state.h"

namespace {

using Handler = void (*)(const uint8_t*, uint32_t, int32_t);

struct Command {
    Handler handler;
    uint32_t length;
};
constexpr Command kCommands[] = {
    {&net::applyBuildingUpgrade, 12}, {&net::applyConstructionState, 26}, {&net::applyConstructionHitPoints, 14},
    {&net::applyStartRepair, 20},     {&net::applyCarrierEnters, 4},      {&net::applyBoardTransport, 6},
    {&net::hostUnloadTransport, 33},  {&net::applyUnloadUnit, 10},        {&net::applyEnterGarrison, 4},
    {&net::hostEjectGarrison, 13},    {&net::applyLeaveGarrison, 6},      {&net::applyPlaceOutside, 4},
    {&net::applyUnitInside, 7},       {&net::applyUnitValueCap, 4},
};
constexpr size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];
constexpr size_t kFrame = 36;

constexpr const char* kBuildingCodes[] = {"BHTW", "BRGM", "BKH0", "BHBA", "BKH3"};

void require(bool condition) {
    if (!condition) std::abort();
}

void setUpTables() {
    rules::TypeTables& tables = rules::typeTables();
    tables.buildingCount = 0;
    for (const char* code : kBuildingCodes) {
        rules::BuildingType& row = tables.buildings[tables.buildingCount++];
        row = rules::BuildingType{};
        row.code = rules::makeTypeCode(code);
        row.footprint.width = row.footprint.height = 2;
    }
}

struct Stage {
    testsupport::AsciiMap map = testsupport::AsciiMap::filled(24, 16);
    world::WorldState world;
    world::FigureMap figures;
    world::Building* buildings[4] = {};
    world::Unit* units[8] = {};

    Stage() {
        world::setCurrentWorld(&world);
        world::setFigureMap(&figures);
        figures.initFigureMap(64);
        require(world.grid().createMovementGrid(&map, map.mapWidth(), map.mapHeight()));
        world::ObjectPool& pool = *world.objectPool();
        for (int i = 0; i < 4; ++i) {
            world::Building* b = pool.spawnBuilding(static_cast<int16_t>(i % 2), pool.spawnBuildingFigure(), i);
            require(b != nullptr);
            b->figure->init(rules::makeTypeCode(kBuildingCodes[i]), 0, 0, 0, -1);
            b->figure->owner = b;
            b->figure->tileX = static_cast<int16_t>(3 + 5 * i);
            b->figure->tileY = 4;
            figures.insertFigureInRow(b->figure);
            world::BuildingStats stats;
            stats.maxHp = 300;
            stats.hp = 200;
            stats.player = b->side;
            b->initStats(stats);
            b->joinSideList();
            buildings[i] = b;
        }
        buildings[3]->underConstruction = 1;
        for (int i = 0; i < 8; ++i) {
            const int16_t side = static_cast<int16_t>(i < 5 ? 0 : i < 7 ? 1 : 6);
            world::Unit* u = pool.spawnUnit(side, pool.spawnArmyFigure(), 4 + i);
            require(u != nullptr);
            u->figure->owner = u;
            u->figure->code = rules::makeTypeCode(i == 1 ? "AABX" : i == 2 ? "AKSH" : "AFOO");
            u->figure->tileX = static_cast<int16_t>(2 + 2 * i);
            u->figure->tileY = 10;
            world::UnitStats stats;
            stats.maxHitPoints = stats.hitPoints = 100;
            u->initStats(stats, 0, 0);
            u->joinSideList();
            u->size = static_cast<int16_t>(1 + i % 3);
            units[i] = u;
        }
        // The tower holds units 3 and 4 (ids 7, 8), the boat (id 6) units 0 and 5 (ids 4, 9).
        for (int i : {3, 4}) {
            units[i]->goInside();
            units[i]->garrisoned = 1;
        }
        buildings[0]->garrison[0] = 7;
        buildings[0]->garrison[1] = 8;
        buildings[0]->garrisonCount = 2;
        world::embark(*units[2], *units[0]);
        world::embark(*units[2], *units[5]);
    }
    ~Stage() {
        world::setCurrentWorld(nullptr);
        world::setFigureMap(nullptr);
    }
};

void checkWorld(Stage& stage) {
    for (world::Building* b : stage.buildings) {
        require(b->side >= 0 && b->side <= 6);
        require(b->stats.hp >= 0 && b->stats.hp <= b->stats.maxHp);
        const int most = b->isResourceBuilding() ? world::kWorkerLimit : world::kGarrisonSlots;
        require(b->garrisonCount >= -1 && b->garrisonCount <= most);
        int lists = 0;
        for (int side = 0; side < world::kSideCount; ++side)
            for (world::GameObject* o = stage.world.registry().sideList(side); o; o = o->sideNext)
                if (o == b) lists += side == b->side ? 1 : 100;
        require(lists == 1);
    }
    for (world::Unit* u : stage.units) {
        require(u->side >= 0 && u->side <= 6);
        require(u->carriedCount <= world::kCarrierLoad);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    setUpTables();
    world::setHostForTest((data[0] & 1) != 0);
    auto stage = std::make_unique<Stage>();
    for (size_t at = 1; at + kFrame <= size; at += kFrame) {
        const Command& command = kCommands[data[at] % kCommandCount];
        command.handler(data + at + 1, command.length, 100);
        checkWorld(*stage);
    }
    return 0;
}
