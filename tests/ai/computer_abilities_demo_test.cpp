// A headless run of a game started as the program starts one, on the demo scenario: each computer
// seat is given a summoner, a healer beside two wounded guards and a harvester beside rubble, and
// its turns run from the game screen's tick for a minute of play. Prints, every ten seconds, what
// the three did (servants called, mana spent, stocks gathered) and expects each kind to have acted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ai/ability_ai.h"
#include "ai/computer_player_set.h"
#include "core/dice.h"
#include "datakit/demo_scenarios.h"
#include "frontend/game_lifecycle.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/creation_commands.h"
#include "rules/type_code.h"
#include "support/game_start_harness.h"
#include "ui/interface_event.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/view_overlays.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_pool.h"
#include "world/building.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace {

constexpr int kSeats[] = {1, 2};

// A unit of the seat's side made as the host makes one, at a tile.
void createUnit(int side, const char* code, int x, int y) {
    net::CreateUnitRequest request;
    request.command.side = side;
    request.command.code = rules::makeTypeCode(code);
    request.command.x = static_cast<int16_t>(x * world::kTileWidth + world::kTileWidth / 2);
    request.command.y = static_cast<int16_t>(y * world::kTileHeight + world::kTileHeight / 2);
    net::sendCreateUnit(request);
}

std::vector<world::Unit*> unitsOf(int side, const char* code) {
    std::vector<world::Unit*> units;
    world::ObjectRegistry* registry = world::objectRegistry();
    for (world::GameObject* o = registry ? registry->sideList(side) : nullptr; o; o = o->sideNext)
        if (o->kind == world::kUnit && o->figure && o->figure->code == rules::makeTypeCode(code) &&
            !static_cast<world::Unit*>(o)->isDead())
            units.push_back(static_cast<world::Unit*>(o));
    return units;
}

// A finished keep of the side's own kind beside its start, which gives the side room for servants.
void createKeep(int side, rules::TypeCode code, int x, int y) {
    net::CreateBuildingRequest request;
    request.code = code;
    request.side = side;
    request.x = static_cast<int16_t>(x * world::kTileWidth);
    request.y = static_cast<int16_t>(y * world::kTileHeight);
    net::sendCreateBuilding(request);
}

void rubbleAt(int x, int y) {
    world::WorldState* world = world::currentWorld();
    world::FigureMap* figures = world::figureMap();
    if (!world || !figures) return;
    world::AnimatedEffect* f = world->objectPool()->spawnAnimatedEffect();
    if (!f) return;
    f->code = rules::makeTypeCode("EDB0");
    f->pixelX = static_cast<int16_t>(x * world::kTileWidth + 16);
    f->pixelY = static_cast<int16_t>(y * world::kTileHeight + 12);
    f->tileX = static_cast<int16_t>(x);
    f->tileY = static_cast<int16_t>(y);
    figures->insertFigureInRow(f);
}

int stockSum(int side) {
    const int16_t* stock = game::playerResources(side);
    return stock[0] + stock[1] + stock[2] + stock[3];
}

TEST(ComputerAbilitiesDemo, TheComputerSeatsSummonersHealersAndHarvestersAct) {
    testsupport::GameStartHarness harness;
    ASSERT_TRUE(harness.ready()) << harness.error();
    harness.fillRecords(testsupport::GameStartHarness::battleOf(3, 4));
    // The machine's own generator (the computer players' and units' choices, and the computer
    // sides' heroes) starts alike in every run, so that the run is the same each time.
    core::machineDice().setDiceState(0x3u, 0x4B5A6978u);
    ASSERT_TRUE(frontend::startScenarioGame(datakit::kSixCrownsTitle));
    harness.run(1000);
    testsupport::GameStartHarness::closeStartWindow();

    const char* const guardCode[] = {nullptr, "ADFM", "AHFM"};
    for (int side : kSeats) {
        const game::PlayerHeader& h = game::playerHeader(side);
        world::ObjectRegistry* registry = world::objectRegistry();
        ASSERT_NE(registry, nullptr);
        const world::GameObject* keep = registry->sideList(side);
        ASSERT_TRUE(keep && keep->kind == world::kBuilding && keep->figure);
        createKeep(side, keep->figure->code, h.startX - 6, h.startY - 6);
        createKeep(side, keep->figure->code, h.startX - 6, h.startY + 4);
        createUnit(side, "AUGX", h.startX + 2, h.startY);
        createUnit(side, "AEDX", h.startX + 2, h.startY + 2);
        createUnit(side, guardCode[side], h.startX + 1, h.startY + 2);
        createUnit(side, guardCode[side], h.startX + 3, h.startY + 2);
        createUnit(side, "AAGX", h.startX + 2, h.startY + 4);
        for (int i = 0; i < 5; ++i) rubbleAt(h.startX + i, h.startY + 5);
        int16_t* stock = game::playerResources(side);
        std::fill(stock, stock + 4, int16_t{0});
    }
    harness.run(500);
    for (int side : kSeats)
        for (world::GameObject* o = world::objectRegistry()->sideList(side); o; o = o->sideNext)
            if (o->kind == world::kBuilding) static_cast<world::Building*>(o)->underConstruction = 0;
    harness.run(500);
    int lastMana[3][2] = {}, manaSpent[3][2] = {}, servants[3] = {}, gathered[3] = {};
    for (int side : kSeats) {
        ASSERT_EQ(unitsOf(side, "AUGX").size(), 1u) << side;
        ASSERT_EQ(unitsOf(side, "AEDX").size(), 1u) << side;
        ASSERT_EQ(unitsOf(side, "AAGX").size(), 1u) << side;
        int i = 0;
        for (world::Unit* caster : {unitsOf(side, "AUGX")[0], unitsOf(side, "AEDX")[0]}) {
            caster->maxMana = 100;
            caster->mana = 100;
            lastMana[side][i++] = 100;
        }
        // The harvester's type is timid and would run from the map's creatures: it is left to its
        // orders (profile 3), as a player would set it, so that it stays by the rubble.
        unitsOf(side, "AAGX")[0]->profile = 3;
        for (world::Unit* guard : unitsOf(side, guardCode[side]))
            if (guard->figure && std::abs(guard->figure->tileY - (game::playerHeader(side).startY + 2)) <= 1)
                guard->stats.hitPoints = static_cast<int16_t>(std::max(1, guard->stats.maxHitPoints / 4));
    }

    for (int step = 1; step <= 240; ++step) {
        harness.run(250);
        for (int side : kSeats) {
            servants[side] = std::max(servants[side], static_cast<int>(unitsOf(side, "AABA").size()));
            gathered[side] = std::max(gathered[side], stockSum(side));
            int i = 0;
            for (const char* code : {"AUGX", "AEDX"}) {
                const std::vector<world::Unit*> caster = unitsOf(side, code);
                if (!caster.empty()) {
                    manaSpent[side][i] += std::max(0, lastMana[side][i] - caster[0]->mana);
                    lastMana[side][i] = caster[0]->mana;
                }
                ++i;
            }
        }
        if (step % 40 != 0) continue;
        for (int side : kSeats)
            std::printf("%2d s side %d: %d servants, summoner spent %d mana, healer %d, stocks up to %d; army %d of %d\n", step / 4,
                        side, servants[side], manaSpent[side][0], manaSpent[side][1], gathered[side],
                        world::objectRegistry()->armySize[side], world::objectRegistry()->armyLimit[side]);
    }
    // The seats' idle units are soon sent across the map by their players, so which seat's three
    // act before they leave depends on the rolls; between the two seats all three act.
    EXPECT_GT(servants[1] + servants[2], 0) << "a summoner called its servants";
    EXPECT_GT(manaSpent[1][1] + manaSpent[2][1], 0) << "a healer spent mana on its spell";
    EXPECT_GT(gathered[1] + gathered[2], 0) << "a harvester gathered the rubble";
    frontend::endGame(0);
}

}  // namespace
