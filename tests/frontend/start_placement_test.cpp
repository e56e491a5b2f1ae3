// Start placement and map furnishing: the start search's scores, height tests and bound; the
// sides' heroes; the buildings of a random map with their strengthening and site levels, the
// scattered resource sites, the climate of a map and the statistics of an illusion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/dice.h"
#include "core/revision.h"
#include "core/settings.h"
#include "datakit/demo_game_data.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/random_map.h"
#include "frontend/start_placement.h"
#include "game/game_setup.h"
#include "game/game_setup_state.h"
#include "net/control_authority.h"
#include "net/creation_commands.h"
#include "net/creation_records.h"
#include "net/hero_record_commands.h"
#include "net/player_commands.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "rules/special_skills.h"
#include "rules/type_records.h"
#include "view/terrain_types.h"
#include "world/building_stats.h"
#include "world/demo_set_fixture.h"
#include "world/map_queries.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/unit_stats.h"
#include "world/world_state.h"

namespace {

using rules::makeTypeCode;

// Ground of a test map: a terrain kind and a height per tile, every tile walkable.
class TestGround final : public world::MapQueries {
public:
    // A function left out stands for level ground of height 0 or for terrain kind 0, so a test
    // passes just the property it is about.
    TestGround(int width, int height, std::function<int(int, int)> heightAt = {}, std::function<int(int, int)> kindAt = {})
        : width_(width), height_(height), heightAt_(std::move(heightAt)), kindAt_(std::move(kindAt)) {}
    int mapWidth() const override { return width_; }
    int mapHeight() const override { return height_; }
    uint8_t tileTerrainKind(int x, int y) const override { return kindAt_ ? static_cast<uint8_t>(kindAt_(x, y)) : 0; }
    // With all tiles walkable, a refused start can come only from height, terrain kind or an
    // occupied cell.
    int tileWalkable(int, int) const override { return 1; }
    int tileHeight(int x, int y) const override { return heightAt_ ? heightAt_(x, y) : 0; }

private:
    int width_, height_;
    std::function<int(int, int)> heightAt_, kindAt_;
};

// The commands sent, as the unit services saw them.
class RecordingServices : public world::UnitServices {
public:
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        // Copies the bytes, because the payload pointer belongs to the caller and need not outlive
        // the call.
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        // Commands to the host go into the same list, so the list shows one overall order of
        // sending. Nothing here carries a command out: the tests judge what was sent, not objects
        // in the world.
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    struct Sent {
        uint16_t code;
        std::vector<uint8_t> payload;
    };
    std::vector<Sent> sent;
};

// A building command decoded for the checks, with its position turned from pixels into tiles.
struct PlacedBuilding {
    std::string code;
    int side;
    int x, y;  // tile
    world::BuildingStats stats;
};

// The map generator's state after `draws` draws from `seed`, as its next value shows it.
uint16_t mapValueAfter(uint16_t seed, long draws) {
    // The loop runs once more than the number of draws, so the result is what the next draw
    // returns. With seed 321 and 0 draws it runs once: 321 * 25173 + 13849 = 8094382, which leaves
    // 33454 in 16 bits.
    uint16_t x = seed;
    // The unsigned constants keep the product in unsigned arithmetic, where overflow wraps, and
    // the cast then keeps the low 16 bits.
    for (long i = 0; i <= draws; ++i) x = static_cast<uint16_t>(x * 25173u + 13849u);
    return x;
}

class StartPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        // The type tables are process-wide and other tests may rely on their contents, so they are
        // set aside here and put back at the end of TearDown.
        savedTypes_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        // Starts from empty tables, so a test sees just the rows it writes. The blank copy is made
        // on the heap to keep a large object off the stack.
        rules::typeTables() = *std::make_unique<rules::TypeTables>();
        game::resetGameSetup();
        game::gameHeader() = game::ScenarioHeader{};
        game::gameMode() = game::kSinglePlayer;
        core::advancedOptions().thoughTowers = 0;
        game::ownControlState().host = true;
        // The world and the services are registered as plain pointers to members of this fixture,
        // so TearDown has to unregister them before the members are destroyed.
        world::setCurrentWorld(&world_);
        world::setUnitServices(&services_);
    }
    void TearDown() override {
        // The context is unregistered before it is destroyed, so at no moment does a registered
        // pointer lead to a freed object.
        world::setUnitPathContext(nullptr);
        context_.reset();
        world::setUnitServices(nullptr);
        world::setCurrentWorld(nullptr);
        game::resetGameSetup();
        game::gameMode() = -1;
        core::advancedOptions().thoughTowers = 0;
        core::setRevision(core::RevisionId::Current);
        rules::currentHero().clear();
        rules::typeTables() = *savedTypes_;
    }

    // Takes the ground over first, because the grid is built from its raw pointer, then builds the
    // grid, the path context on it, and registers that context. It may be called again within a
    // test: the new map replaces the old one.
    void makeMap(std::unique_ptr<TestGround> ground) {
        ground_ = std::move(ground);
        // A failed ASSERT leaves this helper alone, not the test that called it.
        ASSERT_TRUE(world_.grid().createMovementGrid(ground_.get(), ground_->mapWidth(), ground_->mapHeight()));
        context_ = std::make_unique<world::PathContext>(world_.grid());
        context_->rebuildPathGrid();
        world::setUnitPathContext(context_.get());
    }
    void flatMap(int size) { makeMap(std::make_unique<TestGround>(size, size)); }

    // A building type row of a square footprint; `missile` makes it shoot.
    static void buildingRow(int row, const char* code, int size = 3, int hitPoints = 500, bool shoots = false) {
        // Fills one row from scratch and raises the table's count to include it. Rows may be
        // written in any order; those skipped stay blank.
        rules::TypeTables& tables = rules::typeTables();
        rules::BuildingType& type = tables.buildings[row];
        type = rules::BuildingType{};
        type.code = makeTypeCode(code);
        // Copies at most one character less than the field holds; the reset above left zeros, so
        // the name stays terminated. The name equals the code, which the custom name check relies
        // on.
        std::strncpy(type.name, code, sizeof type.name - 1);
        type.footprint.width = type.footprint.height = static_cast<uint8_t>(size);
        type.footprint2 = type.footprint;
        // These base values are the unstrengthened figures in the table of building values: combat
        // 20, fire rate class 2, taken from kSpeed, and 500 hit points.
        type.baseStats[rules::kCombatValue] = 20;
        type.baseStats[rules::kSpeed] = 2;
        type.baseStats[rules::kHitPoints] = static_cast<int16_t>(hitPoints);
        // The first value is the attack and the third the range, checked later as attackValues[0]
        // and attackValues[2].
        if (shoots) type.attackValues = {10, 0, 7};
        // Raises the count but does not lower it: row 50 makes it 51, and writing row 0 afterwards
        // leaves it at 51.
        if (tables.buildingCount <= row) tables.buildingCount = static_cast<uint16_t>(row + 1);
    }
    // The resource sites at the rows their levels are read from, and the humans' tower.
    static void siteAndTowerRows() {
        const char* kinds = "GSMC";
        // In the order of the letters in kinds: G at rows 15 to 17, S at 32 to 34, M at 42 to 44
        // and C at 48 to 50. The site's resource and level depend on these rows, so moving them
        // changes what a placed site holds.
        const int firstRows[] = {15, 32, 42, 48};
        for (int k = 0; k < 4; ++k)
            for (int level = 0; level < 3; ++level) {
                const std::string code = std::string("BR") + kinds[k] + std::to_string(level);
                buildingRow(firstRows[k] + level, code.c_str());
            }
        buildingRow(0, "BWTC", 2, 500, true);
    }

    // Picks the building commands out of everything sent and decodes them, in the order of
    // sending. It uses EXPECT because an ASSERT cannot stand in a function that returns a value.
    std::vector<PlacedBuilding> placedBuildings() const {
        std::vector<PlacedBuilding> placed;
        for (const RecordingServices::Sent& s : services_.sent) {
            if (s.code != net::kCreateBuildingCode) continue;
            net::CreateBuildingCommand c;
            EXPECT_TRUE(net::unpackCreateBuilding(s.payload.data(), static_cast<uint32_t>(s.payload.size()), c));
            // Four letters of a type code and the terminating zero.
            char code[5] = {};
            rules::typeCodeText(c.code, code);
            // A tile is 32 pixels wide and 24 high, so the division drops the position within the
            // tile: pixels 960 to 991 across all give column 30.
            placed.push_back({code, c.side, c.x / 32, c.y / 24, c.stats});
        }
        return placed;
    }
    std::vector<uint16_t> sentCodes() const {
        std::vector<uint16_t> codes;
        for (const RecordingServices::Sent& s : services_.sent) codes.push_back(s.code);
        return codes;
    }
    // Puts a side into the game with the given start; -1, -1 stands for a side that has no start
    // yet.
    static void activeSide(int side, int x, int y, int16_t race = 0) {
        game::PlayerHeader& header = game::playerHeader(side);
        header.active = 1;
        header.startX = x;
        header.startY = y;
        header.race = race;
    }

    world::WorldState world_;
    std::unique_ptr<TestGround> ground_;
    std::unique_ptr<world::PathContext> context_;
    RecordingServices services_;
    std::unique_ptr<rules::TypeTables> savedTypes_;
};

// ---- start positions

TEST(StartScores, ByDistanceBand) {
    // The pairs sit on both sides of each band's edge. From 64 the score is the distance itself,
    // and from 80 one and a half times the distance, rounded down: 80 gives 120 and 101 gives 151.
    const std::pair<int, int> cases[] = {{0, -10000}, {24, -10000}, {25, -1000}, {49, -1000}, {50, -500},
                                         {63, -500},  {64, 64},     {79, 79},    {80, 120},   {101, 151}};
    for (const auto& [r, score] : cases) EXPECT_EQ(frontend::startDistanceScore(r), score) << r;
}

// A later side keeps clear of an earlier side's start; the same seed gives the same start.
TEST_F(StartPlacement, ALaterSideStartsFarFromAnEarlierOne) {
    flatMap(128);
    activeSide(0, 64, 64);
    activeSide(1, -1, -1);
    for (uint16_t seed : {1, 777, 40000}) {
        frontend::setMapRandomSeed(seed);
        const int32_t start = frontend::chooseStartPosition(1, true);
        // The start comes packed in one value, x in the low 16 bits and y in the high 16 bits.
        const int x = static_cast<int16_t>(start & 0xFFFF), y = static_cast<int16_t>(start >> 16);
        // The start keeps 10 tiles away from the map's edge; 118 is 128 - 10.
        EXPECT_GE(x, 10) << seed;
        EXPECT_LE(x, 118) << seed;
        EXPECT_GE(y, 10) << seed;
        // 25 is where the distance score leaves its lowest band of -10000.
        EXPECT_GE(std::abs(x - 64) + std::abs(y - 64), 25) << seed;
        // The first search used up draws, so the seed has to be set again before the second can
        // follow the same path.
        frontend::setMapRandomSeed(seed);
        EXPECT_EQ(frontend::chooseStartPosition(1, true), start) << seed;
    }
}

// The tests of a candidate by the try of its round: a hill 7 tiles away on a diagonal stops it
// until try 249, on the cross until try 499; water 8 tiles away or an occupied cell always.
TEST_F(StartPlacement, ACandidatesHeightTestsRelaxWithItsTries) {
    struct Case {
        const char* what;
        // Seen from the candidate at (20, 20), the tile (27, 27) is 7 away on the diagonal and
        // (27, 20) is 7 away on the cross.
        int hillX, hillY;  // the one raised tile (-1: none)
        int waterX, waterY;
        bool occupied;
        int tryNumber;
        bool accepted;
    } cases[] = {
        {"level ground", -1, -1, -1, -1, false, 1, true},
        {"diagonal hill, try 249", 27, 27, -1, -1, false, 249, false},
        {"diagonal hill, try 250", 27, 27, -1, -1, false, 250, true},
        {"cross hill, try 499", 27, 20, -1, -1, false, 499, false},
        {"cross hill, try 500", 27, 20, -1, -1, false, 500, true},
        {"water at 8 tiles", -1, -1, 20, 28, false, 900, false},
        {"water at 7 tiles does not count", -1, -1, 20, 27, false, 1, true},
        {"an occupied cell", -1, -1, -1, -1, true, 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new ground for each row. The functions refer to the row inside cases, which lives
        // until the end of the test, so the ground must not be asked for heights or kinds after
        // that.
        makeMap(std::make_unique<TestGround>(
            40, 40, [&c](int x, int y) { return x == c.hillX && y == c.hillY ? 3 : 0; },
            [&c](int x, int y) { return x == c.waterX && y == c.waterY ? 3 : 0; }));
        // The occupied cell is 8 tiles to the right of the candidate, not under it: the ground
        // around a start has to be free too.
        if (c.occupied) world_.grid().markGridRect(28, 20, 1, 1);
        EXPECT_EQ(frontend::acceptStartCandidate(world_.grid(), 20, 20, c.tryNumber), c.accepted);
    }
}

// Every round draws two dice per try and one for the score: on flat ground a round takes one
// try; with hills everywhere 500. A map without a dry point ends the search at its bound and the
// side keeps its start.
TEST_F(StartPlacement, RoundsTakeTheirTriesAndTheSearchIsBounded) {
    struct Case {
        const char* what;
        std::function<int(int, int)> height;
        std::function<int(int, int)> kind;
        // The search runs 250 rounds. On flat ground a round takes 2 draws for its one try and 1
        // for the score, 750 in all; with 500 tries a round takes 1001, which makes 250250. On
        // water no candidate is found, so no score is drawn.
        long draws;
        bool keepsStart;
    } cases[] = {
        {"flat", {}, {}, 250L * 3, false},
        {"hills everywhere", [](int x, int) { return x % 2; }, {}, 250L * (2 * 500 + 1), false},
        {"all water", {}, [](int, int) { return 3; }, 2L * frontend::kStartTryLimit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeMap(std::make_unique<TestGround>(64, 64, c.height, c.kind));
        activeSide(0, 33, 44);
        const uint16_t seed = 321;
        frontend::setMapRandomSeed(seed);
        const int32_t start = frontend::chooseStartPosition(0, true);
        if (c.keepsStart) {
            // The shift binds tighter than the bitwise or, so this is y = 44 in the high half and
            // x = 33 in the low half, the start that activeSide set.
            EXPECT_EQ(start, 44 << 16 | 33);
        } else {
            EXPECT_NE(start, 44 << 16 | 33);
        }
        // The next value shows how many draws the search took without counting them. The state has
        // 16 bits and repeats after 65536 draws, so the count is checked modulo 65536.
        EXPECT_EQ(frontend::mapRandom(), mapValueAfter(seed, c.draws));
    }
}

// ---- the sides' heroes

class SideHeroPlacement : public StartPlacement {
protected:
    void SetUp() override {
        // The base set-up comes first, because it empties the tables and the setup records that
        // the lines below fill.
        StartPlacement::SetUp();
        flatMap(40);
        activeSide(0, 12, 14);
        game::localPlayer() = 0;
        // Without this flag in the header placeSideHero sends nothing, as the last test of this
        // fixture shows.
        game::gameHeader().flag331 = 1;
        rules::TypeTables& tables = rules::typeTables();
        tables.armies[0].code = makeTypeCode("AHFM");
        tables.armies[1].code = makeTypeCode("AHWK");
        // Two known army types, neither of them the hero's AHHX, so the hero's unit gets type
        // index 2, one past the table.
        tables.armyCount = 2;
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        hero.setName("Tavrel");
        hero.setHeroTypeCode(makeTypeCode("AHHX"));
        hero.setLevel(3);
        hero.setAttribute(3, 12);
        // Travels with the player's name and is expected there as its value.
        hero.setValue348(7);
    }
};

TEST_F(SideHeroPlacement, TheLocalHeroAtItsStartWithItsRecordsSent) {
    // Its items come by command at the first display; an empty place with values behind its index
    // leaves nothing in the record that the other machines' records lack.
    rules::currentHero().setEquipment(2, rules::ItemSlot{{0, 0x20000u, 0xFFFFFFFFu, 0xFFFFFFFFu}});
    // Place 4 holds a real item, while place 2 above has 0 as its first value and counts as empty.
    // Both have to be missing from the side's record.
    rules::currentHero().setEquipment(4, rules::ItemSlot{{7, 0, 0, 0}});
    frontend::placeSideHero(0);
    for (const rules::ItemSlot& slot : rules::sideHeroRecord(0).equipment) EXPECT_EQ(slot, rules::ItemSlot{});
    // The name and the record go out before the unit and its stats. The checks below pick commands
    // by position, the name at 0 and the unit at 2, so a change in this order has to be followed
    // there.
    EXPECT_EQ(sentCodes(), (std::vector<uint16_t>{net::kSidePlayerNameCode, net::kSideHeroRecordCode,
                                                  net::kCreateUnitCode, net::kHeroStatsCode}));
    EXPECT_STREQ(game::sideGameState(0).playerName, "Tavrel");
    EXPECT_EQ(frontend::sideHeroAbsent(0), 0);
    const rules::SideHeroRecord& record = rules::sideHeroRecord(0);
    EXPECT_EQ(record.abilityValues[6], record.attributes[3] + 5);

    net::PlayerName name;
    ASSERT_TRUE(net::unpackPlayerName(services_.sent[0].payload.data(), static_cast<uint32_t>(services_.sent[0].payload.size()), name));
    EXPECT_STREQ(name.name, "Tavrel");
    EXPECT_EQ(name.side, 0);
    EXPECT_EQ(name.value, 7);

    net::CreateUnitCommand unit;
    ASSERT_TRUE(net::unpackCreateUnit(services_.sent[2].payload.data(), static_cast<uint32_t>(services_.sent[2].payload.size()), unit));
    EXPECT_EQ(unit.code, makeTypeCode("AHHX"));
    // The hero stands in the middle of its start tile: 12 * 32 + 16 = 400 across and 14 * 24 + 12
    // = 348 down.
    EXPECT_EQ(unit.x, 12 * 32 + 16);
    EXPECT_EQ(unit.y, 14 * 24 + 12);
    EXPECT_EQ(unit.retinue, 0);
    EXPECT_EQ(unit.retinueSlot, -1);
    EXPECT_EQ(unit.stats.typeIndex, 2);  // the first type after the table
    EXPECT_STREQ(unit.stats.name, "Tavrel");
    EXPECT_EQ(unit.stats.combat, 10);
    EXPECT_EQ(unit.stats.flags[3], 1);
    EXPECT_EQ(unit.stats.hero, 1);
    // The figures are compared with the side's record and not with fixed numbers, so unit and
    // record have to agree; the hero starts with full hit points.
    EXPECT_EQ(unit.stats.maxHitPoints, record.maxHitPoints);
    EXPECT_EQ(unit.stats.hitPoints, record.maxHitPoints);
    EXPECT_EQ(unit.stats.speed, record.speed);
    EXPECT_EQ(unit.stats.armour, record.armour);
    EXPECT_EQ(unit.stats.resistantKind, -1);
    EXPECT_EQ(unit.stats.side, 0);
}

// A computer side's hero is built by the machine that plays the side alone, and what it rolls
// travels in the commands: its own generator, never the shared dice, which every machine must roll
// alike.
TEST_F(SideHeroPlacement, AComputerSidesHeroIsRolledOnThisMachinesOwnDice) {
    activeSide(1, 30, 30);
    game::setComputerSlot(1, true);
    // The two generators get different states, so that a roll on the wrong one shows.
    core::dice().setDiceState(11, 22);
    core::machineDice().setDiceState(33, 44);
    frontend::placeSideHero(1);
    // Put back before the first ASSERT, which may leave the test early.
    game::setComputerSlot(1, false);
    ASSERT_EQ(sentCodes().size(), 4u);
    // Both words of the shared dice are unchanged, while the machine's own dice have moved on. A
    // roll on the shared dice by this machine alone would set it apart from the others.
    EXPECT_EQ(core::dice().getDiceWord0(), 11u);
    EXPECT_EQ(core::dice().getDiceWord1(), 22u);
    EXPECT_NE(core::machineDice().getDiceWord0(), 33u);
}

// Tries the three hindrances one after another and lifts each before the next, so that just one is
// at work in any call.
TEST_F(SideHeroPlacement, NoHeroWithoutTheHeaderFlagTheSwitchOrAFreeCell) {
    game::gameHeader().flag331 = 0;
    frontend::placeSideHero(0);
    // Not even the player's name goes out, so the header flag is tested before anything is sent.
    EXPECT_TRUE(services_.sent.empty());

    game::gameHeader().flag331 = 1;
    game::gameOptions().optionSwitch[game::kNoHeroesSwitch] = 1;
    frontend::placeSideHero(0);
    EXPECT_TRUE(services_.sent.empty());

    // Every cell occupied: the side plays without its hero.
    game::gameOptions().optionSwitch[game::kNoHeroesSwitch] = 0;
    // Blocks all 40 x 40 cells, since the search would otherwise move the hero to a free cell near
    // its start.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) world_.grid().addStaticBlocker(x, y);
    frontend::placeSideHero(0);
    EXPECT_TRUE(services_.sent.empty());
    // Tells the rest of the game that the side has no hero; after a successful placement this
    // reads 0.
    EXPECT_EQ(frontend::sideHeroAbsent(0), 1);
}

// ---- buildings

TEST_F(StartPlacement, BuildingValuesByStrengtheningModeAndSiteRow) {
    flatMap(64);
    siteAndTowerRows();
    activeSide(0, 10, 10);
    game::localPlayer() = 0;
    struct Case {
        const char* what;
        const char* code;
        int16_t mode;
        bool tough;
        int heroLevel;
        bool strengthen;
        // Tough towers turn 20, 2, 500, 10 and 7 into 40, 3, 750, 20 and 8. A hero of level 40
        // adds 4 combat, 400 hit points and 8 attack to the plain values. In the last tower row
        // both apply at level 60: 40 + 6 = 46, 750 + 600 = 1350 and 20 + 12 = 32. The campaign
        // rows show that the hero's level does not count there.
        int16_t combat, fireRate, hp, attack, range;
        uint8_t changed;
        // The index into the four resources: 0 for the G sites, 1 for M, 2 for S and 3 for C. This
        // is not the order of the rows in the building table.
        int resource;  // -1: no site
        int16_t stock, yield, level;
    } cases[] = {
        {"campaign, tough towers off", "BWTC", game::kCampaign, false, 40, true, 20, 2, 500, 10, 7, 0, -1, 0, 0, 0},
        {"campaign, tough towers on", "BWTC", game::kCampaign, true, 40, true, 40, 3, 750, 20, 8, 1, -1, 0, 0, 0},
        {"single player, hero level 40", "BWTC", game::kSinglePlayer, false, 40, true, 24, 2, 900, 18, 7, 1, -1, 0, 0, 0},
        {"multiplayer, both at level 60", "BWTC", game::kMultiplayer, true, 60, true, 46, 4, 1350, 32, 8, 1, -1, 0, 0, 0},
        {"small gold", "BRG0", game::kSinglePlayer, false, 0, false, 20, 2, 500, 0, 0, 0, 0, 3000, 1, 1},
        {"middle stone", "BRM1", game::kSinglePlayer, false, 0, false, 20, 2, 500, 0, 0, 0, 1, 8000, 2, 2},
        {"large sulphur", "BRS2", game::kSinglePlayer, false, 0, false, 20, 2, 500, 0, 0, 0, 2, 15000, 4, 3},
        {"large crystal", "BRC2", game::kSinglePlayer, false, 0, false, 20, 2, 500, 0, 0, 0, 3, 15000, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the commands of the row before, as the check below expects exactly one building.
        services_.sent.clear();
        game::gameMode() = c.mode;
        core::advancedOptions().thoughTowers = c.tough ? 1 : 0;
        rules::currentHero().setLevel(c.heroLevel);
        // Towers are placed for side 0 and resource sites for side 6.
        ASSERT_TRUE(frontend::placeBuilding(makeTypeCode(c.code), c.resource < 0 ? 0 : 6, 30, 30, c.strengthen));
        const auto placed = placedBuildings();
        ASSERT_EQ(placed.size(), 1u);
        const world::BuildingStats& s = placed[0].stats;
        EXPECT_EQ(placed[0].code, c.code);
        EXPECT_EQ(placed[0].x, 30);
        EXPECT_EQ(placed[0].y, 30);
        EXPECT_EQ(s.baseCombat, c.combat);
        EXPECT_EQ(s.fireRateClass, c.fireRate);
        EXPECT_EQ(s.maxHp, c.hp);
        EXPECT_EQ(s.hp, c.hp);
        EXPECT_EQ(s.attackValues[0], c.attack);
        EXPECT_EQ(s.attackValues[2], c.range);
        EXPECT_EQ(s.customStats, c.changed);
        // A name is checked just for a tower strengthened by the tough towers option; it is the
        // type's name, which buildingRow made equal to the code.
        if (c.tough && c.strengthen) {
            EXPECT_STREQ(s.customName, c.code);
        }
        // Looks at all four resources, so a site must hold its own and have 0 of the other three,
        // and a tower must have none at all.
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(s.resourceLeft[r], r == c.resource ? c.stock : 0) << r;
            EXPECT_EQ(s.resourceRate[r], r == c.resource ? c.yield : 0) << r;
        }
        // The level counts from 1 while the digit in the code counts from 0, so BRG0 has level 1
        // and BRC2 level 3; a tower has 0.
        EXPECT_EQ(s.value78, c.level);
    }
    EXPECT_FALSE(frontend::placeBuilding(makeTypeCode("BXXX"), 6, 30, 30, false));  // not in the table
}

// The 12 x 8 cells below a site are kept free of further placement, on the map only.
TEST_F(StartPlacement, ABuildingKeepsItsGroundFreeUpToTheMapEdge) {
    flatMap(64);
    siteAndTowerRows();
    // The first two positions push the area over an edge: (2, 60) leaves columns 0 to 7 and rows
    // 60 to 63, and (62, 1) leaves columns 56 to 63 and rows 1 to 8. The third, (30, 20), keeps
    // all 96 cells.
    for (const auto& [x, y] : {std::pair{2, 60}, std::pair{62, 1}, std::pair{30, 20}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        world_.grid().clearGridCounts();
        ASSERT_TRUE(frontend::placeBuilding(makeTypeCode("BRG1"), 6, x, y, false));
        for (int cy = 0; cy < 64; ++cy)
            for (int cx = 0; cx < 64; ++cx) {
                // The area reaches 6 columns to the left of the site, 5 to the right, and 8 rows
                // down from the site's own row. The comparison covers the whole map, so a cell
                // marked outside the area fails as well.
                const bool inside = cx >= x - 6 && cx <= x + 5 && cy >= y && cy <= y + 7;
                EXPECT_EQ((world_.grid().cellAt(cx, cy, 0)->flags & world::kCellOccupied) != 0, inside) << cx << "," << cy;
            }
        // Wipes the flags before the next position, whose check expects all cells outside its own
        // area to be unoccupied.
        for (int cy = 0; cy < 64; ++cy)
            for (int cx = 0; cx < 64; ++cx) world_.grid().cellAt(cx, cy, 0)->flags = 0;
    }
}

// Three players on a 128 map at resource level 0: 4 sites each near the starts, then 2 per kind
// in a 2 x 2 pattern of 64-tile cells, one per row and column.
TEST_F(StartPlacement, ResourceSitesNearStartsAndScatteredOnePerRowAndColumn) {
    flatMap(128);
    siteAndTowerRows();
    activeSide(0, 20, 20);
    activeSide(1, 100, 24);
    activeSide(2, 60, 104);
    game::playerCount() = 3;
    // A fixed state of the shared dice makes the scattering the same in every run.
    core::dice().setDiceState(1234, 5678);
    EXPECT_EQ(frontend::placeResourceSites(0), 4);
    const auto placed = placedBuildings();
    // Three starts with 4 sites each and 4 kinds with 2 scattered sites each, 20 in all. The loops
    // below rely on the sites near the starts being sent first.
    ASSERT_EQ(placed.size(), 3u * 4 + 4 * 2);
    const int starts[3][2] = {{20, 20}, {100, 24}, {60, 104}};
    // The order of the kinds around a start. All four are of the largest level, the digit 2.
    const char* nearCodes[] = {"BRC2", "BRG2", "BRM2", "BRS2"};
    for (size_t i = 0; i < 12; ++i) {
        const PlacedBuilding& b = placed[i];
        // The remainder of i / 4 gives the kind and the quotient the start: building 6 is the BRM2
        // of the second player.
        EXPECT_EQ(b.code, nearCodes[i % 4]) << i;
        EXPECT_EQ(b.side, 6);
        // The bound comes to 4 * 38 + 30 = 182 tiles, counted across plus down.
        EXPECT_LE(std::abs(b.x - starts[i / 4][0]) + std::abs(b.y - starts[i / 4][1]), 2 * 2 * (16 * 2 + 6) + 30) << i;
    }
    const char kinds[] = "CGMS";
    for (int k = 0; k < 4; ++k) {
        std::set<int> rows, columns;
        for (size_t i = 12; i < placed.size(); ++i) {
            const PlacedBuilding& b = placed[i];
            if (b.code[2] != kinds[k]) continue;
            // Dividing by 64 gives the cell of the 2 x 2 pattern, 0 or 1 in each direction.
            rows.insert(b.y / 64);
            columns.insert(b.x / 64);
            // The fourth letter is the level digit; for scattered sites any of the three levels
            // will do.
            EXPECT_NE(b.code.find_first_of("012", 3), std::string::npos);
        }
        // Two sites in two different rows and two different columns, so the sites of a kind lie
        // diagonally opposite each other in the pattern.
        EXPECT_EQ(rows.size(), 2u) << kinds[k];
        EXPECT_EQ(columns.size(), 2u) << kinds[k];
    }
}

TEST(ResourceSiteCount, FactorByMapWidth) {
    // The factor is in tenths, so 5 halves the number of sites and 20 doubles it. The width 100 is
    // none of the listed map sizes and gets the plain factor of 10.
    const std::pair<int, int> cases[] = {{64, 5},   {128, 7},  {192, 10}, {256, 12}, {320, 14},
                                         {384, 16}, {448, 18}, {512, 20}, {100, 10}};
    for (const auto& [width, tenths] : cases) EXPECT_EQ(frontend::resourceSiteFactorTenths(width), tenths) << width;
}

TEST(PlacementCodes, TowersTemplesAndSitesByRevision) {
    core::setRevision(core::RevisionId::Current);
    EXPECT_EQ(frontend::towerCodeByRace(0), makeTypeCode("BWTC"));
    EXPECT_EQ(frontend::towerCodeByRace(15), makeTypeCode("BWTG"));
    EXPECT_EQ(frontend::towerCodeByRace(19), makeTypeCode("BWTI"));
    EXPECT_EQ(frontend::towerCodeByRace(20), 0u);
    EXPECT_EQ(frontend::templeCodes().size(), 27u);
    EXPECT_STREQ(frontend::templeCodes()[26], "BDDS");
    // The first argument counts down from the largest level, 0 giving the digit 2 and 2 giving the
    // digit 0; the second picks the kind, from 0 for C to 3 for S. A level of 3 has no site and
    // gives 0.
    EXPECT_EQ(frontend::resourceSiteCode(0, 0), makeTypeCode("BRC2"));
    EXPECT_EQ(frontend::resourceSiteCode(2, 3), makeTypeCode("BRS0"));
    EXPECT_EQ(frontend::resourceSiteCode(3, 0), 0u);
    core::setRevision(core::RevisionId::Earlier);
    EXPECT_EQ(frontend::towerCodeByRace(15), makeTypeCode("BWTG"));
    // Race 16 has no tower in the Earlier revision, and that revision's list of temples is shorter
    // as well, 18 against 27.
    EXPECT_EQ(frontend::towerCodeByRace(16), 0u);
    EXPECT_EQ(frontend::templeCodes().size(), 18u);
    core::setRevision(core::RevisionId::Current);
}

// Towers go near each start, three to a side within seven attempts; none in the tutorial or
// under victory condition 11. Temples and quest buildings stay on the map.
TEST_F(StartPlacement, TowersNearEachStartTemplesAndQuestBuildingsOnTheMap) {
    flatMap(64);
    siteAndTowerRows();
    buildingRow(1, "BMSH");
    buildingRow(2, "BZMA");
    const char* temples[] = {"BTCE", "BTIN", "BTDR", "BTEL", "BSFG"};
    for (int i = 0; i < 5; ++i) buildingRow(3 + i, temples[i]);
    activeSide(0, 12, 12);
    // Both sides have race 0, whose tower BWTC is the one tower in this test's table.
    activeSide(1, 50, 50, 0);
    game::playerCount() = 2;
    core::dice().setDiceState(99, 77);
    frontend::placeStartAreaBuildings();
    auto placed = placedBuildings();
    // Three towers for each of the two sides.
    ASSERT_EQ(placed.size(), 6u);
    for (const PlacedBuilding& b : placed) {
        EXPECT_EQ(b.code, "BWTC");
        // Both starts lie on the map's diagonal, so one number serves for x and y.
        const int start = b.side == 0 ? 12 : 50;
        EXPECT_LE(std::abs(b.x - start), 15 * 3 + 4 + 12) << b.side;
        EXPECT_LE(std::abs(b.y - start), 15 * 3 + 4 + 12) << b.side;
    }
    for (int16_t mode : {game::kTutorial}) {
        services_.sent.clear();
        game::gameMode() = mode;
        frontend::placeStartAreaBuildings();
        EXPECT_TRUE(placedBuildings().empty());
    }
    // Back to a mode that had towers above, so that victory condition 11 is the sole reason for
    // finding none.
    game::gameMode() = game::kSinglePlayer;
    game::gameOptions().victoryCondition = 11;
    services_.sent.clear();
    frontend::placeStartAreaBuildings();
    EXPECT_TRUE(placedBuildings().empty());

    services_.sent.clear();
    frontend::placeExtraBuildings();  // quests off
    EXPECT_TRUE(placedBuildings().empty());
    game::gameOptions().quests = 1;
    frontend::placeExtraBuildings();
    placed = placedBuildings();
    // The first quest building has to be placed. The second may find no room, so it is checked
    // just when it is there.
    ASSERT_GE(placed.size(), 1u);
    EXPECT_EQ(placed[0].code, "BMSH");
    if (placed.size() > 1) {
        EXPECT_EQ(placed[1].code, "BZMA");
    }

    // Only five of the temples are in the table: the others place nothing; every temple placed
    // lies on the map.
    services_.sent.clear();
    frontend::placeTemples(40);
    placed = placedBuildings();
    EXPECT_FALSE(placed.empty());
    for (const PlacedBuilding& b : placed) {
        // Which temples are asked for depends on the dice, so the test accepts any of the five
        // that have a row in the table.
        EXPECT_NE(std::find(std::begin(temples), std::end(temples), b.code), std::end(temples)) << b.code;
        EXPECT_GE(b.x, 0);
        EXPECT_LT(b.x, 64);
        EXPECT_GE(b.y, 0);
        EXPECT_LT(b.y, 64);
    }
    services_.sent.clear();
    frontend::placeTemples(0);
    EXPECT_TRUE(services_.sent.empty());
}

// ---- climate

TEST(MapClimate, NameAndEnvironmentByTheCountedBlocks) {
    // Spells out a count per block code into the flat list the function takes: {"TGX0", 5} becomes
    // five equal codes.
    auto codes = [](std::initializer_list<std::pair<const char*, int>> counts) {
        std::vector<uint32_t> out;
        for (const auto& [code, n] : counts)
            for (int i = 0; i < n; ++i) out.push_back(view::terrainCodeOf(code));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<uint32_t> blocks;
        const char* name;
        // The environment does not follow from the name alone: Plains comes with 4, 2 and 0 below,
        // and Prairie with 0 and 1, depending on the counts.
        int16_t environment;
    } cases[] = {
        {"mostly water, more grass", codes({{"TWX0", 10}, {"TGX0", 4}, {"TDX0", 3}, {"TSF1", 2}}), "Coast", 0},
        {"mostly water, more dirt", codes({{"TWX0", 10}, {"TGX0", 2}, {"TDB0", 5}}), "Prairie", 0},
        {"grass", codes({{"TGX0", 5}, {"TDX0", 1}}), "Plains", 4},
        {"sand", codes({{"TSX0", 5}, {"TGX0", 1}}), "Desert", 0},
        {"ice in lower case", codes({{"tix0", 5}, {"TGX0", 1}}), "Arctic", 0},
        {"hills count as grass", codes({{"THX0", 5}, {"TDX0", 4}}), "Plains", 2},
        {"earth counts as dirt", codes({{"TEX0", 5}, {"TGX0", 4}}), "Prairie", 1},
        {"rock of another shape does not count", codes({{"TMA0", 9}, {"TSX0", 1}}), "Desert", 0},
        {"swamp water", codes({{"TYX0", 3}, {"TMX0", 2}}), "Plains", 0},
        {"nothing counted", {}, "Plains", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frontend::climateOfBlockCodes(c.blocks), c.environment);
        // climateName takes no argument and reports the result of the last climateOfBlockCodes
        // call, so it has to be read after the call above.
        EXPECT_STREQ(frontend::climateName(), c.name);
    }
}

// ---- illusions

TEST_F(StartPlacement, AnIllusionHasAQuarterOfTheHitPointsAndNoArmour) {
    rules::TypeTables& tables = rules::typeTables();
    struct Case {
        const char* code;
        int16_t hitPoints, range, size;
        // A quarter of the hit points, rounded down: 120 gives 30, and 3 gives 0. The range is
        // halved in the same way, 7 to 3 and 5 to 2. A size of 2 becomes 1, while the 3 of AADR
        // stays.
        int16_t wantHp, wantRange, wantSize;
    } cases[] = {{"AXIL", 3, 7, 2, 0, 3, 1}, {"AXBG", 120, 0, 2, 30, 0, 1}, {"AADR", 400, 5, 3, 100, 2, 3}};
    // All rows and the count are written before the first lookup, so each code is searched for in
    // the full table.
    for (size_t i = 0; i < std::size(cases); ++i) {
        rules::ArmyType& type = tables.armies[i];
        type.code = makeTypeCode(cases[i].code);
        type.baseStats[rules::kCombatValue] = 30;
        type.baseStats[rules::kResistance] = 9;
        type.baseStats[rules::kHitPoints] = cases[i].hitPoints;
        type.baseStats[rules::kSpeed] = 6;
        // The damage of 12 must come out as 1, while its kind, 2, is kept.
        type.attackValues = {12, 2, cases[i].range};
        // Armour and both kinds are set to something other than the expected 0 and -1, so the
        // checks prove that they are dropped.
        type.armourValues = {8, 3, 4, {0, 0}};
        type.size = cases[i].size;
    }
    tables.armyCount = static_cast<uint16_t>(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.code);
        world::UnitStats s;
        // Stands for stats that were in use before; the initialisation has to set the experience
        // back to 0.
        s.experience = 500;
        frontend::initIllusionStats(3, makeTypeCode(c.code), s);
        EXPECT_EQ(s.typeIndex, static_cast<int16_t>(i));
        EXPECT_EQ(s.maxHitPoints, c.wantHp);
        EXPECT_EQ(s.hitPoints, c.wantHp);
        EXPECT_EQ(s.range, c.wantRange);
        EXPECT_EQ(s.value118, c.wantSize);
        EXPECT_EQ(s.combat, 1);
        EXPECT_EQ(s.resistance, 0);
        EXPECT_EQ(s.damage, 1);
        EXPECT_EQ(s.damageKind, 2);
        // Speed is carried over from the type unchanged, so an illusion moves as fast as the real
        // unit.
        EXPECT_EQ(s.speed, 6);
        EXPECT_EQ(s.armour, 0);
        EXPECT_EQ(s.resistantKind, -1);
        EXPECT_EQ(s.vulnerableKind, -1);
        EXPECT_EQ(s.experience, 0);
        EXPECT_EQ(s.side, 3);
        EXPECT_EQ(s.flags[3], 0);
        EXPECT_EQ(s.hero, 0);
        EXPECT_EQ(s.fromTable, 0);
    }
    // A code missing from the table gives type index -1 and no hit points, so a caller can
    // recognise the case by the index.
    world::UnitStats unknown;
    frontend::initIllusionStats(0, makeTypeCode("AQQQ"), unknown);
    EXPECT_EQ(unknown.typeIndex, -1);
    EXPECT_EQ(unknown.maxHitPoints, 0);
}

// ---- the demo set's buildings

TEST(DemoPlacementBuildings, SitesAtTheirRowsAndTheRandomMapsBuildingsPresent) {
    testsupport::DemoSetGame demo;
    ASSERT_TRUE(demo.load());
    const char* kinds = "GSMC";
    // The same rows that siteAndTowerRows writes. The demo set has to agree with them, because a
    // site's resource and level are read from its row.
    const int firstRows[] = {15, 32, 42, 48};
    for (int k = 0; k < 4; ++k)
        for (int level = 0; level < 3; ++level) {
            const std::string code = std::string("BR") + kinds[k] + std::to_string(level);
            // Checks the row twice: as the demo data's own lookup gives it, and as it stands in
            // the loaded type table.
            EXPECT_EQ(datakit::demoBuildingRow(code), firstRows[k] + level) << code;
            EXPECT_EQ(rules::typeTables().buildings[firstRows[k] + level].code, makeTypeCode(code.c_str())) << code;
        }
    for (const char* code : {"BWTC", "BWTD", "BMSH", "BZMA", "BTCE", "BSFG"})
        EXPECT_NE(rules::findBuildingType(makeTypeCode(code)), nullptr) << code;
    demo.unload();
}

}  // namespace
