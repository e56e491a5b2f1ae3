// The hero's retinue: its records in both hero layouts, the point rules and the choosing, the
// offers and computer armies, the state the screen opens with, the choices of a network game,
// the saved game's chunk and the placement when play starts.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "core/dice.h"
#include "datakit/mercenaries_writer.h"
#include "core/revision.h"
#include "frontend/retinue.h"
#include "frontend/retinue_tables.h"
#include "game/control_state.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "net/creation_records.h"
#include "net/start_handshake.h"
#include "rules/hero_record.h"
#include "rules/mercenary_table.h"
#include "support/temp_folder.h"
#include "rules/type_records.h"
#include "world/map_queries.h"
#include "world/path_finder.h"
#include "world/unit_services.h"
#include "world/figures/figure_base.h"
#include "world/world_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
using frontend::retinueState;
using rules::makeTypeCode;

// A map with no obstacles: terrain kind 0, height 0 and every tile walkable, whatever coordinates
// are asked for. Only the size varies, so positions in the placement tests are limited by the
// map's edge and not by the ground.
class FlatGround final : public world::MapQueries {
public:
    explicit FlatGround(int size) : size_(size) {}
    int mapWidth() const override { return size_; }
    int mapHeight() const override { return size_; }
    uint8_t tileTerrainKind(int, int) const override { return 0; }
    int tileWalkable(int, int) const override { return 1; }
    int tileHeight(int, int) const override { return 0; }

private:
    int size_;
};

// Stands in for the unit services and keeps the create-unit commands in the order they were sent,
// so a test can check both what was placed and in which order. It creates no units itself.
class SentCommands final : public world::UnitServices {
public:
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool) override {
        // Commands with other codes are dropped, so the length of units counts creations only, and
        // freeWorldAfter is measured in creations too.
        if (code != net::kCreateUnitCode) return;
        units.push_back(unpack(payload, length));
        // The host leaves while the units are being created: the game's world is freed.
        if (static_cast<int>(units.size()) == freeWorldAfter) world::setCurrentWorld(nullptr);
    }
    // Both ways of sending end in the same list, so a test need not know whether the placement
    // sent a unit as host or as guest.
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        sendCommand(code, payload, length, true);
    }
    static net::CreateUnitCommand unpack(const uint8_t* payload, uint32_t length) {
        net::CreateUnitCommand c;
        // A payload that does not unpack fails the test here, but the command is still recorded,
        // because EXPECT does not stop the run.
        EXPECT_TRUE(net::unpackCreateUnit(payload, length, c));
        return c;
    }
    std::vector<net::CreateUnitCommand> units;
    // The count of recorded units at which the world is freed. A size is never -1, so the default
    // leaves the world alone.
    int freeWorldAfter = -1;
};

// The unit types of the tests: race 0's army and offer, a few of races 1 and 3, each worth its
// row number modulo 7 plus one in retinue points (row 12 is worth 5).
const char* const kTypeCodes[] = {"AHBX", "AAEG", "AHKX", "AHMX", "AHFX", "AHDX", "AHEX", "AHGX", "ADBX", "ADSX",
                                  "ABBX", "ABIX", "AXXX", "ADMX"};
// The row of AXXX. The modulo rule would give it 12 % 7 + 1 = 6 points, so SetUp overwrites that
// with 5.
constexpr int kValueFiveRow = 12;

// The code under test works on global state: type tables, game setup, hero, retinue state,
// revision and world pointers. The fixture gives each test a known start and puts these back
// afterwards. World and services stay unset until a test calls flatWorld or sets them itself.
class Retinue : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are shared by the whole test program, so they are copied before being
        // replaced, and TearDown copies them back.
        savedTypes_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        rules::typeTables() = *std::make_unique<rules::TypeTables>();
        rules::TypeTables& tables = rules::typeTables();
        int row = 0;
        for (const char* code : kTypeCodes) {
            rules::ArmyType& type = tables.armies[row];
            type.code = makeTypeCode(code);
            type.footprint.width = type.footprint.height = 1;
            // Differs from the 60 maximum hit points that member() gives, so a unit's hit points
            // show whether they came from its own record or from the type table.
            type.baseStats[rules::kHitPoints] = 40;
            type.retinueValue = static_cast<int16_t>(row % 7 + 1);
            ++row;
        }
        tables.armies[kValueFiveRow].retinueValue = 5;
        // Rows 0 to 13 are known types. Index 14 is therefore the first unknown one, which the
        // cost test uses as its boundary.
        tables.armyCount = static_cast<uint16_t>(row);
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        rules::currentHero().clear();
        retinueState() = {};
        core::setRevision(core::RevisionId::Current);
    }
    void TearDown() override {
        // The global pointer goes first, then the context it pointed to. In the other order the
        // global would for a moment point at a destroyed object.
        world::setUnitPathContext(nullptr);
        context_.reset();
        world::setUnitServices(nullptr);
        // world_ and sent_ are members of the fixture and die with it, so the globals must let go
        // of them before the test object is destroyed.
        world::setCurrentWorld(nullptr);
        game::resetGameSetup();
        game::gameMode() = -1;
        core::setRevision(core::RevisionId::Current);
        rules::currentHero().clear();
        retinueState() = {};
        rules::typeTables() = *savedTypes_;
    }

    // Sets up what placement needs: a current world, a receiver for the commands, and a path
    // context over a grid of size by size tiles. Call it before placeRetinue or
    // placeRetinueNetwork.
    void flatWorld(int size) {
        world::setCurrentWorld(&world_);
        world::setUnitServices(&sent_);
        ground_ = std::make_unique<FlatGround>(size);
        ASSERT_TRUE(world_.grid().createMovementGrid(ground_.get(), size, size));
        // The context is built on the world's movement grid, so the grid has to be created first.
        // The path grid is then filled before the context is made visible to the unit code.
        context_ = std::make_unique<world::PathContext>(world_.grid());
        context_->rebuildPathGrid();
        world::setUnitPathContext(context_.get());
    }

    // Looks the code up in the tables filled by SetUp, so tests name types by code and need not
    // depend on the row order.
    static int rowOf(const char* code) { return rules::unitTypeIndex(makeTypeCode(code)); }

    // A member of the hero's retinue of the type at the level.
    static frontend::RetinueUnit member(int typeIndex, int level) {
        // Starting from the empty record leaves the fields not set below at their empty values.
        // The layout test relies on this when it expects -1 at offset 4.
        frontend::RetinueUnit unit = frontend::emptyRetinueUnit();
        unit.inUse = 1;
        unit.battles = 3;
        // An index outside the 14 test types, such as -1 or 700, gets code 0 but is still stored
        // as the type index. That makes a used record whose type is unknown.
        unit.unitCode = typeIndex >= 0 && typeIndex < 14 ? makeTypeCode(kTypeCodes[typeIndex]) : 0;
        unit.stats.typeIndex = static_cast<int16_t>(typeIndex);
        unit.stats.level = static_cast<int16_t>(level);
        // The member is wounded, 12 of 60, so the placement test can tell healing from plain
        // copying.
        unit.stats.maxHitPoints = 60;
        unit.stats.hitPoints = 12;
        return unit;
    }

    world::WorldState world_;
    std::unique_ptr<FlatGround> ground_;
    std::unique_ptr<world::PathContext> context_;
    SentCommands sent_;
    std::unique_ptr<rules::TypeTables> savedTypes_;
};

// ---- the rules

TEST_F(Retinue, CapacityCostsAndTheHandicapBonus) {
    // The values fit attribute / 4 + 1, held between 1 and 8: 4 gives 2, 28 gives 8, and 200 is
    // cut to 8. Only the low 16 bits count: 0x10003 is read as 3 and gives 1, where the full
    // number would give 8.
    const std::pair<int32_t, int> capacities[] = {{3, 1}, {4, 2}, {28, 8}, {200, 8}, {-5, 1}, {0x10003, 1}};
    for (const auto& [attribute, places] : capacities) EXPECT_EQ(frontend::retinueCapacity(attribute), places) << attribute;

    struct Cost {
        int type, level, cost;
    };
    // The cost is the type's value plus the level surcharge. Level 12 costs 5 + 6 = 11, and level
    // 4 costs 5 + 1 = 6. Levels are held to 0 to 19, so 40 costs the same 5 + 15 = 20 as 19, and
    // -7 costs 5. An unknown type yields -1.
    const Cost costs[] = {{kValueFiveRow, 12, 11}, {kValueFiveRow, 3, 5},  {kValueFiveRow, 4, 6},
                          {kValueFiveRow, 19, 20}, {kValueFiveRow, 40, 20}, {kValueFiveRow, -7, 5},
                          {-1, 5, -1},             {14, 0, -1},            {999, 0, -1}};
    for (const Cost& c : costs) EXPECT_EQ(frontend::retinueCost(c.type, c.level), c.cost) << c.type << " " << c.level;
    EXPECT_EQ(frontend::recruitCost(kValueFiveRow), 5);
    // The two functions answer differently for an unknown type: retinueCost gives -1, recruitCost
    // gives 0. A caller cannot use one test for both.
    EXPECT_EQ(frontend::recruitCost(-1), 0);

    // A hero of level 3 against a best level of 10: f = 6, bonus 9; beyond the table 3 a level.
    EXPECT_EQ(frontend::handicapBonus(7), 9);
    // The argument is the difference in levels. From 30 to 32 the bonus grows by 6, from 41 to 47,
    // which is the 3 a level named above.
    EXPECT_EQ(frontend::handicapBonus(30), 41);
    EXPECT_EQ(frontend::handicapBonus(32), 47);
    EXPECT_EQ(frontend::handicapBonus(0), 0);
}

// prepareRetinueState holds the points to 0 to 100, and a later raise obeys the same ceiling: 90 +
// 25 = 115 becomes 100.
TEST_F(Retinue, ThePointLimitNeverPassesAHundred) {
    const std::pair<int, int> limits[] = {{150, 100}, {20, 20}, {-4, 0}};
    for (const auto& [points, limit] : limits) {
        frontend::prepareRetinueState(1, points);
        EXPECT_EQ(frontend::retinuePointLimit(), limit) << points;
        EXPECT_EQ(retinueState().pointsUsed, 0);
    }
    frontend::prepareRetinueState(1, 90);
    frontend::raiseRetinuePointLimit(25);
    EXPECT_EQ(frontend::retinuePointLimit(), 100);
}

// Taking members and buying recruits within the limit; whatever would pass it is undone.
TEST_F(Retinue, ChoosingKeepsWithinTheLimit) {
    rules::HeroRecord& hero = rules::currentHero();
    // By the capacity rule 8 / 4 + 1 = 3, so places 0 to 2 are open and the member in place 3 lies
    // outside.
    hero.setAttribute(3, 8);  // three places
    frontend::writeRetinueUnit(hero, 0, member(kValueFiveRow, 12));  // 11 points
    frontend::writeRetinueUnit(hero, 1, member(kValueFiveRow, 0));   // 5 points
    frontend::writeRetinueUnit(hero, 2, member(-1, 3));              // no known type
    frontend::writeRetinueUnit(hero, 3, member(kValueFiveRow, 0));   // beyond the places
    frontend::prepareRetinueState(1, 14);
    frontend::RetinueState& state = retinueState();
    // The offer is set after prepareRetinueState because that call resets every offer slot to -1.
    // Set earlier, slot 5 would be empty.
    state.offerType[5] = kValueFiveRow;

    EXPECT_TRUE(frontend::toggleRetinueMember(0));
    EXPECT_EQ(state.pointsUsed, 11);
    EXPECT_FALSE(frontend::toggleRetinueMember(1)) << "16 of 14 points";
    EXPECT_FALSE(frontend::toggleRetinueMember(2)) << "an empty place";
    EXPECT_FALSE(frontend::toggleRetinueMember(3)) << "a place beyond the capacity";
    EXPECT_FALSE(frontend::changeRecruits(5, true)) << "16 of 14 points";
    // A refused purchase must leave both the count and the points as they were: 11 + 5 = 16 passes
    // 14, so the total stays 11.
    EXPECT_EQ(state.offerCount[5], 0);
    EXPECT_EQ(state.pointsUsed, 11);
    EXPECT_FALSE(frontend::changeRecruits(5, false)) << "none to give back";
    EXPECT_FALSE(frontend::changeRecruits(4, true)) << "an empty offer slot";

    // The same call takes a member and leaves it out, so the second toggle of place 0 gives its 11
    // points back.
    EXPECT_TRUE(frontend::toggleRetinueMember(0));  // left out again
    EXPECT_EQ(state.pointsUsed, 0);
    EXPECT_TRUE(frontend::changeRecruits(5, true));
    EXPECT_TRUE(frontend::changeRecruits(5, true));
    // Two recruits cost 10, and a third would make 15 against a limit of 14. The next two lines
    // show that the refused one left no trace.
    EXPECT_FALSE(frontend::changeRecruits(5, true));
    EXPECT_EQ(state.offerCount[5], 2);
    EXPECT_EQ(state.pointsUsed, 10);
    EXPECT_TRUE(frontend::changeRecruits(5, false));
    EXPECT_EQ(state.pointsUsed, 5);
    // Refused earlier at 11 + 5, this member now fits, since one recruit is left and 5 + 5 = 10.
    EXPECT_TRUE(frontend::toggleRetinueMember(1));
    EXPECT_EQ(state.pointsUsed, 10);
}

// ---- the state the screen opens with

TEST_F(Retinue, OpeningEmptiesPlacesBeyondTheCapacityAndCleansTheCopy) {
    rules::HeroRecord& hero = rules::currentHero();
    hero.setAttribute(3, 4);  // two places
    frontend::writeRetinueUnit(hero, 0, member(kValueFiveRow, 40));
    // Type 700 is in no table. The hero's record keeps the member, while the working copy shows
    // the place as empty.
    frontend::writeRetinueUnit(hero, 1, member(700, 2));
    frontend::writeRetinueUnit(hero, 2, member(kValueFiveRow, 1));
    frontend::writeRetinueUnit(hero, 7, member(kValueFiveRow, 1));
    frontend::RetinueState& state = retinueState();
    // A candidate from before the call shows the difference between the modes: mode 0 keeps it,
    // mode 1 clears it.
    state.candidates[0].inUse = 1;
    state.candidateCount = 1;

    frontend::prepareRetinueState(0, 20);
    EXPECT_EQ(state.mode, 0);
    // Attribute 4 opens two places. Place 1 counts as open although its unit is dropped from the
    // copy, so being open depends on the capacity and not on what the place holds.
    EXPECT_EQ(state.open, (std::array<uint8_t, 8>{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(hero.retinueInUse(2));
    EXPECT_FALSE(hero.retinueInUse(7));
    EXPECT_TRUE(hero.retinueInUse(1)) << "the hero keeps what it cannot interpret";
    // Level 40 is cut to 19, the highest level in the surcharge table.
    EXPECT_EQ(state.units[0].stats.level, 19);
    EXPECT_EQ(state.units[1].inUse, 0) << "a unit of no known type is an empty place";
    EXPECT_EQ(state.candidates[0].inUse, 1) << "after a battle the candidates stay";
    EXPECT_EQ(state.candidateCount, 1);
    for (int32_t type : state.offerType) EXPECT_EQ(type, -1);

    frontend::prepareRetinueState(1, 20);
    EXPECT_EQ(state.candidates[0].inUse, 0);
    // An emptied record is not all zero: the unit code has every bit set and the type index is -1,
    // while inUse and the flags are 0.
    EXPECT_EQ(state.candidates[0].unitCode, static_cast<rules::TypeCode>(-1));
    EXPECT_EQ(state.candidates[0].stats.typeIndex, -1);
    EXPECT_EQ(state.candidates[0].stats.flags[0], 0);
    EXPECT_EQ(state.candidateCount, 0);
}

// fillRecruitOffer looks each slot's code up in the type tables and stores the row, or -1 if there
// is none. Slots do not move up: race 1 has ADMX in slot 3 with slot 2 empty. A race outside the
// table leaves the whole offer empty.
TEST_F(Retinue, OffersByRace) {
    struct Case {
        int16_t race;
        std::array<const char*, 8> codes;  // nullptr: an empty slot
    };
    const Case cases[] = {
        // Race 1's slots whose codes name no unit type of the tables stay empty.
        {1, {"ADBX", "ADSX", nullptr, "ADMX", nullptr, nullptr, nullptr, nullptr}},
        {3, {"ABBX", "ABIX", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {0, {"AHBX", "AAEG", "AHKX", "AHMX", "AHFX", "AHDX", "AHEX", nullptr}},
        {20, {}},
        {-3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.race);
        game::playerHeader(2).race = c.race;
        // A count left from an earlier offer, which filling the offer has to reset to 0. Otherwise
        // it would apply to a different type.
        retinueState().offerCount[0] = 4;
        frontend::fillRecruitOffer(2);
        for (int slot = 0; slot < 8; ++slot) {
            const char* code = c.codes[static_cast<size_t>(slot)];
            EXPECT_EQ(retinueState().offerType[static_cast<size_t>(slot)], code ? rowOf(code) : -1) << slot;
        }
        EXPECT_EQ(retinueState().offerCount[0], 0);
    }
    // The earlier revision knows races 0 to 15 only.
    core::setRevision(core::RevisionId::Earlier);
    game::playerHeader(2).race = 16;
    frontend::fillRecruitOffer(2);
    for (int32_t type : retinueState().offerType) EXPECT_EQ(type, -1);
}

// ---- computer armies

TEST_F(Retinue, ComputerArmiesDrawTheirBrackets) {
    // The army is the race's base unit followed by the units of its brackets. The points are split
    // into eights first and then the rest: 20 points at level 2 leave 19 = 8 + 8 + 3, and at level
    // 1 they leave 10 = 8 + 2.
    struct Case {
        int race, armyPoints, aiLevel;
        std::vector<int> brackets;
    };
    const Case cases[] = {
        {0, 20, 2, {8, 8, 3}},
        {0, 20, 1, {8, 2}},
        {0, 1, 2, {}},
        {5, 9, 2, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.armyPoints << " points at level " << c.aiLevel);
        // Fixed dice make the units drawn repeatable, so a failure can be run again with the same
        // army.
        core::machineDice().setDiceState(1234, 5678);
        std::vector<int> brackets;
        const std::vector<rules::TypeCode> army =
            frontend::drawComputerArmy(c.race, frontend::computerArmyPoints(c.armyPoints, c.aiLevel), &brackets);
        EXPECT_EQ(brackets, c.brackets);
        // Stops the test before army[0] would be read from an empty list. Even the case without
        // brackets must hold the base unit.
        ASSERT_FALSE(army.empty());
        EXPECT_EQ(army[0], frontend::raceBaseCode(c.race));
        for (rules::TypeCode code : army) EXPECT_NE(code, 0u);
    }
    // 199 points of race 0 would list more than fifty codes: the list stops at exactly fifty.
    for (uint32_t seed : {1u, 77u, 991u}) {
        // Several seeds, so that the limit of fifty does not rest on one lucky sequence of draws.
        core::machineDice().setDiceState(seed, seed * 3);
        EXPECT_EQ(frontend::drawComputerArmy(0, frontend::computerArmyPoints(200, 2), nullptr).size(), 50u) << seed;
    }
    EXPECT_TRUE(frontend::drawComputerArmy(20, 10, nullptr).empty()) << "an unknown race";
    // The shared dice are never drawn from.
    core::dice().setDiceState(42, 43);
    // The army comes from this machine's own dice. Drawing from the shared dice would change their
    // state, so both words must still be 42 and 43 afterwards.
    frontend::drawComputerArmy(3, 40, nullptr);
    EXPECT_EQ(core::dice().getDiceWord0(), 42u);
    EXPECT_EQ(core::dice().getDiceWord1(), 43u);
}

// Reads only the constant tables, so it needs no fixture. Index 0 of a race's army list is its
// base unit, and the bracket entries are reached through computerArmyIndex.
TEST(RetinueTables, EachRaceArmyStartsWithItsBaseUnit) {
    for (int race = 0; race < frontend::kRetinueRaces; ++race) {
        SCOPED_TRACE(race);
        EXPECT_EQ(frontend::computerArmyCode(race, 0), frontend::raceBaseCode(race));
        EXPECT_NE(frontend::raceFirstCode(race), 0u);
        // Brackets count from 1 and variants from 0. The first code of each pair must be set, so
        // that a drawn bracket adds at least one unit.
        for (int bracket = 1; bracket <= frontend::kArmyBrackets; ++bracket)
            for (int variant = 0; variant < frontend::kArmyVariants; ++variant)
                EXPECT_NE(frontend::computerArmyCode(race, frontend::computerArmyIndex(bracket, variant, 0)), 0u)
                    << bracket << "/" << variant;
    }
    EXPECT_EQ(frontend::computerArmyCode(0, frontend::computerArmyIndex(7, 2, 3)), makeTypeCode("AHKX"));
    // Code 0 marks a position that a variant does not fill. Indexes past the end of the list, such
    // as 128 below, and unused offer slots read as 0 too.
    EXPECT_EQ(frontend::computerArmyCode(0, frontend::computerArmyIndex(7, 3, 2)), 0u);
    EXPECT_EQ(frontend::computerArmyCode(19, frontend::computerArmyIndex(8, 3, 0)), makeTypeCode("AIMX"));
    EXPECT_EQ(frontend::computerArmyCode(0, 128), 0u);
    EXPECT_EQ(frontend::recruitOfferCode(15, 6), makeTypeCode("AGHY"));
    EXPECT_EQ(frontend::recruitOfferCode(15, 7), 0u);
    // Free up to level 3, then rising slowly: 4 adds 1, 8 adds 2, 9 adds 3 and 18 adds 12. Level
    // 19 jumps to 15, which is also the ceiling for higher levels. Negative levels add nothing.
    const std::pair<int, int> surcharges[] = {{0, 0}, {3, 0}, {4, 1}, {8, 2}, {9, 3}, {18, 12}, {19, 15}, {40, 15}, {-2, 0}};
    for (const auto& [level, surcharge] : surcharges) EXPECT_EQ(frontend::levelSurcharge(level), surcharge) << level;
}

// ---- the records in the hero, both layouts

TEST_F(Retinue, RecordsSitAtTheirOffsetsInBothRevisions) {
    // The earlier layout has all three fields 17 bytes lower than the current one: 902 against
    // 885, 924 against 907, 2140 against 2123. The records themselves are laid out alike, so the
    // same relative offsets are checked in both.
    struct Case {
        core::RevisionId revision;
        int name, retinue, fallen;
    };
    for (const Case& c : {Case{core::RevisionId::Current, 902, 924, 2140}, Case{core::RevisionId::Earlier, 885, 907, 2123}}) {
        SCOPED_TRACE(c.name);
        core::setRevision(c.revision);
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        // A pattern other than zero, so that a stray write of zeros shows up in the comparison at
        // the end.
        std::memset(hero.raw, 0xA5, sizeof hero.raw);
        const rules::HeroRecord before = hero;

        // The field holds 20 bytes, so 19 characters stay and the last byte is the terminator. The
        // longer name is cut inside a word.
        frontend::setRetinueName(hero, "The Ever Watchful Iron Guard");
        char name[frontend::kRetinueNameChars + 1];
        frontend::retinueName(hero, name);
        EXPECT_STREQ(name, "The Ever Watchful I");
        EXPECT_EQ(hero.raw[c.name + 19], 0);

        frontend::RetinueUnit unit = member(kValueFiveRow, 7);
        // Two bytes at offset 10 that are only carried along. They must survive writing and
        // reading unchanged.
        unit.kept10 = {0x11, 0x22};
        frontend::writeRetinueUnit(hero, 3, unit);
        const int at = c.retinue + 3 * frontend::kRetinueUnitBytes;
        EXPECT_EQ(hero.raw[at], 1);
        EXPECT_EQ(hero.i16(at + 2), 3);
        EXPECT_EQ(hero.i32(at + 4), -1);
        EXPECT_EQ(hero.raw[at + 10], 0x11);
        EXPECT_EQ(hero.u32(at + 12), makeTypeCode("AXXX"));
        EXPECT_EQ(hero.i16(at + 16), 7);
        // The stats start 16 bytes into the record and the type index lies 40 bytes into them. The
        // level is their first field.
        EXPECT_EQ(hero.i16(at + 16 + 40), kValueFiveRow);
        const frontend::RetinueUnit back = frontend::readRetinueUnit(hero, 3);
        EXPECT_EQ(back.kept10, unit.kept10);
        EXPECT_EQ(back.stats.level, 7);

        frontend::FallenUnit fallen;
        fallen.inUse = 1;
        fallen.battles = 4;
        fallen.age = 9;
        fallen.kept190 = {7, 8};
        // All 40 bytes are filled, so writing has to give up the last character for a terminator:
        // 39 characters remain.
        std::memset(fallen.place, 'x', sizeof fallen.place);  // no terminator
        frontend::writeFallenUnit(hero, 9, fallen);
        const int f = c.fallen + 9 * frontend::kFallenUnitBytes;
        EXPECT_EQ(hero.raw[f], 1);
        EXPECT_EQ(hero.i16(f + 2), 4);
        EXPECT_EQ(hero.raw[f + 8 + 39], 0) << "the place is cut and terminated";
        EXPECT_EQ(hero.i16(f + 188), 9);
        EXPECT_EQ(frontend::readFallenUnit(hero, 9).kept190, fallen.kept190);
        EXPECT_EQ(std::strlen(frontend::readFallenUnit(hero, 9).place), 39u);

        // Nothing outside the three fields moved.
        for (int i = 0; i < rules::HeroRecord::size(); ++i) {
            // The three windows are the 20 bytes of the name and one whole record each for the
            // unit and the fallen unit. Every other byte must still equal the copy taken before
            // the writes.
            const bool inName = i >= c.name && i < c.name + 20;
            const bool inUnit = i >= at && i < at + frontend::kRetinueUnitBytes;
            const bool inFallen = i >= f && i < f + frontend::kFallenUnitBytes;
            if (!inName && !inUnit && !inFallen) {
                ASSERT_EQ(hero.raw[i], before.raw[i]) << i;
            }
        }
    }
}

// ---- the choices of a network game and the saved game

TEST_F(Retinue, TheStartCommandCarriesTheChoice) {
    // Player 1 chose places 0 and 2 and three recruits of type 12 in slot 0.
    frontend::RetinueState& state = retinueState();
    state.chosen = {1, 0, 1, 0, 0, 0, 0, 0};
    state.offerType[0] = 12;
    state.offerCount[0] = 3;
    // The network code reaches the retinue only through these hooks, so they must be installed
    // before the command is filled in below.
    frontend::installRetinueChoiceHooks();
    net::PlayerRetinue retinue;
    retinue.player = 1;
    for (int slot = 0; slot < 8; ++slot) {
        retinue.flags[static_cast<size_t>(slot)] = net::retinueChoiceHooks().choiceFlag(slot);
        retinue.values[static_cast<size_t>(slot)] = static_cast<int32_t>(net::retinueChoiceHooks().recruitEntry(slot));
    }
    // After the first four bytes come the eight flags, one byte each, and then a 32-bit entry per
    // slot, low byte first. Slot 0 is 0x000C0003: the count 3 in the low half and type 12 in the
    // high half.
    Bytes expected{0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x0C, 0x00};
    // An empty slot is 0xFFFF0000, that is count 0 and type -1. Seven of them bring the payload to
    // 4 + 8 + 32 = 44 bytes.
    for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {0x00, 0x00, 0xFF, 0xFF});
    EXPECT_EQ(net::packPlayerRetinue(retinue), expected);

    // What arrives is stored for the side, and only when every value is sound.
    const auto payload = net::unpackPlayerRetinue(expected.data(), static_cast<uint32_t>(expected.size()));
    ASSERT_TRUE(payload.has_value());
    std::array<uint32_t, 8> entries{};
    for (size_t e = 0; e < 8; ++e) entries[e] = static_cast<uint32_t>(payload->values[e]);
    // The choice is stored under the side passed in, here 4, and not under the player number 1
    // carried in the command.
    EXPECT_TRUE(net::retinueChoiceHooks().storeChoice(4, payload->flags.data(), entries.data()));
    EXPECT_EQ(state.sides[4].chosen, (std::array<uint8_t, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(state.sides[4].recruitType[0], 12);
    EXPECT_EQ(state.sides[4].recruitCount[0], 3);
    EXPECT_EQ(state.sides[4].recruitType[1], -1);

    struct Bad {
        const char* what;
        int side, slot;
        uint8_t flag;
        uint32_t entry;
    };
    // Each case has one unsound value. 0x00140001 is one recruit of type 20, past the 14 known
    // rows; 0x000CFFFF is type 12 with count -1; 0xFFFE0000 is type -2, while -1 alone stands for
    // an empty slot.
    const Bad bad[] = {
        {"a flag of 2", 3, 1, 2, 0xFFFF0000u},
        {"an unknown type", 3, 2, 0, 0x00140001u},
        {"a negative count", 3, 2, 0, 0x000CFFFFu},
        {"type -2", 3, 2, 0, 0xFFFE0000u},
        {"side 7", 7, 0, 0, 0xFFFF0000u},
        {"side -1", -1, 0, 0, 0xFFFF0000u},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        std::array<uint8_t, 8> flags{};
        std::array<uint32_t, 8> sent{};
        // The other slots hold sound empty entries, so a refusal can only come from the bad value.
        sent.fill(0xFFFF0000u);
        flags[static_cast<size_t>(b.slot)] = b.flag;
        sent[static_cast<size_t>(b.slot)] = b.entry;
        const frontend::RetinueState before = state;
        EXPECT_FALSE(frontend::storeSideRetinue(b.side, flags.data(), sent.data()));
        // Compares all sides, so values stored before the bad one was reached would be noticed as
        // well.
        EXPECT_EQ(std::memcmp(&before.sides, &state.sides, sizeof state.sides), 0);
    }
    // TearDown does not reset the hooks, so the test removes them itself.
    net::retinueChoiceHooks() = {};
}

// The chunk is 80 bytes: 8 of header, eight counts and eight types of 32 bits each, and eight flag
// bytes. Writing includes the header, while loading expects a reader placed behind it.
TEST_F(Retinue, TheSavedGameChunkBothWays) {
    frontend::RetinueState& state = retinueState();
    state.offerCount = {3, 0, 0, 0, 0, 0, 0, 1};
    state.offerType = {12, -1, -1, -1, -1, -1, -1, 0};
    state.chosen = {1, 0, 1, 0, 0, 0, 0, 0};
    Bytes written;
    platform::ByteWriter out(written);
    frontend::saveRetinueChunk(out);
    Bytes expected{0x53, 0x52, 0x45, 0x43, 0x50, 0x00, 0x00, 0x00};
    auto i32 = [&](int32_t v) {
        // Builds the expected numbers byte by byte, lowest first, so the check does not depend on
        // the byte order of the machine running it.
        for (int b = 0; b < 4; ++b) expected.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    };
    for (int32_t count : state.offerCount) i32(count);
    for (int32_t type : state.offerType) i32(type);
    expected.insert(expected.end(), {1, 0, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(written, expected);

    state = {};
    platform::ByteReader in(written.data() + 8, written.size() - 8);
    ASSERT_TRUE(frontend::loadRetinueChunk(in));
    EXPECT_EQ(state.offerCount[0], 3);
    EXPECT_EQ(state.offerType[0], 12);
    EXPECT_EQ(state.offerType[1], -1);
    EXPECT_EQ(state.chosen[2], 1);

    // A body with a value the retinue cannot take is refused and changes nothing.
    struct Bad {
        const char* what;
        size_t at;
        uint8_t byte;
    };
    // Offsets include the 8 header bytes. 8 + 3 is the top byte of the first count, so 0xFF there
    // makes it negative. 8 + 32 + 4 is the low byte of the second type, which was -1: 0xFE turns
    // it into -2. 8 + 64 + 1 is the second flag.
    const Bad bad[] = {{"a negative count", 8 + 3, 0xFF},   {"an unknown type", 8 + 32 + 4, 0x20},
                       {"type -2", 8 + 32 + 4, 0xFE},       {"a flag of 2", 8 + 64 + 1, 2}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        Bytes broken = written;
        broken[b.at] = b.byte;
        const frontend::RetinueState before = state;
        platform::ByteReader brokenIn(broken.data() + 8, broken.size() - 8);
        EXPECT_FALSE(frontend::retinueChunkBodyValid(broken.data() + 8, 72));
        EXPECT_FALSE(frontend::loadRetinueChunk(brokenIn));
        EXPECT_EQ(std::memcmp(&before.offerCount, &state.offerCount, sizeof state.offerCount), 0);
    }
    // One byte short of the 72-byte body, so the load must fail although every byte present is
    // sound.
    platform::ByteReader shortIn(written.data() + 8, 71);
    EXPECT_FALSE(frontend::loadRetinueChunk(shortIn));
}

// ---- placement

TEST_F(Retinue, PointsNearAStartStayOnTheMap) {
    // The start is first pulled at least 5 tiles inside the map and the point then lies within 5
    // tiles of it. On 64 tiles the range is 5 to 59: a start at 63 counts as 59 and gives 54 to
    // 59, one at 30 gives 25 to 35.
    flatWorld(64);
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{63, 63}, std::pair{30, 30}}) {
        game::playerHeader(1).startX = x;
        game::playerHeader(1).startY = y;
        // The points are random, so one draw would prove little about the bounds.
        for (int n = 0; n < 200; ++n) {
            int px = 0, py = 0;
            frontend::retinuePoint(1, px, py);
            ASSERT_GE(px, 5);
            ASSERT_LE(px, 59);
            ASSERT_GE(py, 5);
            ASSERT_LE(py, 59);
            ASSERT_LE(std::abs(px - std::clamp(x, 5, 59)), 5);
        }
    }
}

TEST_F(Retinue, SinglePlayerPlacementCreatesMembersRecruitsAndTheComputerArmy) {
    flatWorld(64);
    game::localPlayer() = 0;
    game::playerHeader(0).active = 1;
    game::playerHeader(0).startX = game::playerHeader(0).startY = 20;
    game::playerHeader(1).active = 1;
    game::playerHeader(1).race = 0;
    game::playerHeader(1).aiLevel = 2;
    game::playerHeader(1).startX = game::playerHeader(1).startY = 44;
    game::setComputerSlot(1, true);
    game::gameOptions().armyPoints = 20;

    rules::HeroRecord& hero = rules::currentHero();
    hero.setAttribute(3, 8);
    frontend::writeRetinueUnit(hero, 0, member(kValueFiveRow, 6));
    frontend::writeRetinueUnit(hero, 1, member(-1, 6));
    frontend::prepareRetinueState(1, 60);
    frontend::RetinueState& state = retinueState();
    // Set after prepareRetinueState, which empties the offer. AHKX is row 2 and costs 3 points, so
    // the two recruits below take 6 of the 60.
    state.offerType[1] = rowOf("AHKX");
    ASSERT_TRUE(frontend::toggleRetinueMember(0));
    ASSERT_TRUE(frontend::changeRecruits(1, true));
    ASSERT_TRUE(frontend::changeRecruits(1, true));
    // Written directly, because toggleRetinueMember refuses an empty place. The placement has to
    // check again for itself.
    state.chosen[1] = 1;  // an empty place taken anyway places nothing

    // The army is drawn once to learn its size. The dice are then set back to the same state, so
    // that the placement starts from the same draws.
    core::machineDice().setDiceState(99, 100);
    const size_t armySize = frontend::drawComputerArmy(0, frontend::computerArmyPoints(20, 2), nullptr).size();
    core::machineDice().setDiceState(99, 100);
    core::dice().setDiceState(7, 8);
    frontend::placeRetinue();
    EXPECT_EQ(core::dice().getDiceWord0(), 7u) << "placement draws from this machine's own dice";

    std::vector<net::CreateUnitCommand> own, computer;
    for (const net::CreateUnitCommand& c : sent_.units) (c.side == 0 ? own : computer).push_back(c);
    EXPECT_EQ(computer.size(), armySize);
    for (const net::CreateUnitCommand& c : computer) {
        EXPECT_EQ(c.retinue, 1);
        // Slot -1 means that the unit belongs to no place in the hero's retinue. Computer units
        // and recruits carry it, and only members name their place.
        EXPECT_EQ(c.retinueSlot, -1);
        // Unit positions are finer than tiles, so they are divided by the tile width first. The
        // limit allows one tile more than the spread of 5 around the start at 44.
        EXPECT_GE(c.x / world::kTileWidth, 44 - 6);
    }
    // One member and two recruits, with the member sent first. The checks below go by position, so
    // the count has to be right before they index.
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[0].code, makeTypeCode("AXXX"));
    EXPECT_EQ(own[0].retinueSlot, 0);
    EXPECT_EQ(own[0].stats.level, 6);
    EXPECT_EQ(own[0].stats.flags[3], 1);
    EXPECT_EQ(own[0].stats.hitPoints, 60) << "a member comes healed";
    for (int r : {1, 2}) {
        EXPECT_EQ(own[static_cast<size_t>(r)].code, makeTypeCode("AHKX"));
        EXPECT_EQ(own[static_cast<size_t>(r)].retinueSlot, -1);
        EXPECT_EQ(own[static_cast<size_t>(r)].stats.level, 0);
    }
}

// The campaign's companions that the player took fight once: each taken slot's band joins the
// local side, an empty slot or one left behind adds nothing.
TEST_F(Retinue, ACampaignBattlePlacesTheTakenCompanionsOnce) {
    flatWorld(64);
    game::gameMode() = game::kCampaign;
    game::localPlayer() = 0;
    game::playerHeader(0).active = 1;
    game::playerHeader(0).startX = game::playerHeader(0).startY = 20;
    testsupport::TempFolder folder;
    const std::string xml = datakit::mercenariesXml(
        {{"Band A", 10, 1, 0, 0, {{"AHKX", 2, 1, "", ""}}}, {"Band B", 10, 1, 0, 0, {{"AXXX", 3, 1, "", ""}}}});
    rules::mercenaryTable().readMercenariesFile(folder.write("Mercenaries.xml", xml).c_str());
    // Two bands were read but the count is 3: index 0 is taken, so Band A is 1 and Band B is 2.
    // The companion numbers in the cases are these indexes.
    ASSERT_EQ(rules::mercenaryTable().count(), 3);
    campaign::resetCampaign();

    struct Case {
        int16_t companions[2];
        std::array<uint8_t, 2> taken;
        const char* placed;  // the code of the units placed, or null for none
        size_t count;
    };
    // The third case takes slot 0, which is empty, and leaves the band in slot 1 behind, so
    // nothing is placed. The fourth has both bands at hand but takes neither.
    const Case cases[] = {{{1, 2}, {0, 1}, "AXXX", 3}, {{1, 2}, {1, 0}, "AHKX", 2}, {{-1, 2}, {1, 0}, nullptr, 0}, {{1, 2}, {0, 0}, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taken[0]) + std::to_string(c.taken[1]));
        sent_.units.clear();
        campaign::campaignState().companions[0] = c.companions[0];
        campaign::campaignState().companions[1] = c.companions[1];
        retinueState().companionsTaken = c.taken;
        frontend::placeRetinue();
        ASSERT_EQ(sent_.units.size(), c.count);
        for (const net::CreateUnitCommand& unit : sent_.units) {
            EXPECT_EQ(unit.side, 0);
            EXPECT_EQ(unit.code, makeTypeCode(c.placed));
        }
        // Placing again without setting the companions anew must add nothing. The loop therefore
        // fills the companions and the taken flags afresh for each case.
        sent_.units.clear();
        frontend::placeRetinue();
        EXPECT_TRUE(sent_.units.empty()) << "a companion fights once";
    }
    // The mercenary table and the campaign are not covered by TearDown, so they are emptied here
    // to keep the bands out of later tests.
    rules::mercenaryTable().clearMercenaryTable();
    campaign::resetCampaign();
}

TEST_F(Retinue, RaceStartUnitsWithTheOptionSwitch) {
    flatWorld(64);
    game::localPlayer() = 0;
    game::playerHeader(0).active = 1;
    game::playerHeader(0).race = 0;
    game::playerHeader(0).startX = game::playerHeader(0).startY = 30;
    game::gameOptions().optionSwitch[6] = 1;
    // With no points and nothing chosen, whatever is placed comes from the option switch alone:
    // one AHGX and two AHBX for race 0.
    frontend::prepareRetinueState(1, 0);
    frontend::placeRetinue();
    ASSERT_EQ(sent_.units.size(), 3u);
    EXPECT_EQ(sent_.units[0].code, makeTypeCode("AHGX"));
    EXPECT_EQ(sent_.units[1].code, makeTypeCode("AHBX"));
    EXPECT_EQ(sent_.units[2].code, makeTypeCode("AHBX"));
}

// Each machine of a network game places the side it plays from that side's choices, and the host
// the computer sides; a world freed on the way stops the placement.
TEST_F(Retinue, NetworkPlacementPlacesWhatThisMachineActsFor) {
    struct Case {
        const char* what;
        bool host;
        int freeWorldAfter;
        size_t own;
        bool computerArmy;
    };
    // The local side (2) comes before the computer side (3).
    const Case cases[] = {
        {"the host", true, -1, 3, true},
        {"a guest", false, -1, 3, false},
        {"the host, left after the second unit", true, 2, 2, false},
    };
    flatWorld(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent_.units.clear();
        sent_.freeWorldAfter = c.freeWorldAfter;
        // Each case ends without a current world, either freed on the way or cleared at the end of
        // the loop, so it has to be set again here.
        world::setCurrentWorld(&world_);
        game::gameMode() = game::kMultiplayer;
        game::ownControlState().host = c.host;
        game::localPlayer() = 2;
        for (int side : {0, 2, 3}) {
            game::playerHeader(side).active = 1;
            game::playerHeader(side).startX = game::playerHeader(side).startY = 10 + 10 * side;
        }
        game::setComputerSlot(3, true);
        game::gameOptions().armyPoints = 2;  // the base unit and one bracket of 1: two or three codes
        rules::HeroRecord& hero = rules::currentHero();
        hero.setAttribute(3, 8);
        frontend::writeRetinueUnit(hero, 1, member(kValueFiveRow, 2));
        frontend::prepareRetinueState(1, 50);
        frontend::RetinueState& state = retinueState();
        // The side's choices as 5001 delivered them; side 0's would be another machine's to place.
        state.sides[2].chosen[1] = 1;
        state.sides[2].recruitType = {-1, static_cast<int16_t>(rowOf("AHKX")), -1, -1, -1, -1, -1, -1};
        state.sides[2].recruitCount = {0, 2, 0, 0, 0, 0, 0, 0};
        state.sides[0].recruitType = state.sides[2].recruitType;
        // Five recruits for side 0 that must never appear, which the check on u.side confirms.
        // Without them, placing every active side would go unnoticed.
        state.sides[0].recruitCount = {0, 5, 0, 0, 0, 0, 0, 0};
        core::machineDice().setDiceState(5, 6);
        // Race 0 and computer level 0 are used because side 3 is given no race or level of its own
        // after the setup was reset.
        const size_t army = frontend::drawComputerArmy(0, frontend::computerArmyPoints(2, 0), nullptr).size();
        core::machineDice().setDiceState(5, 6);
        frontend::placeRetinueNetwork();
        size_t own = 0, computer = 0;
        for (const net::CreateUnitCommand& u : sent_.units) {
            EXPECT_NE(u.side, 0);
            (u.side == 2 ? own : computer) += 1;
        }
        EXPECT_EQ(own, c.own);
        EXPECT_EQ(computer, c.computerArmy ? army : 0u);
        // The cases share one fixture, so what a case changed is undone here. TearDown does not
        // touch the host flag, which is why it is set back to true.
        game::setComputerSlot(3, false);
        game::ownControlState().host = true;
        rules::currentHero().clear();
        world::setCurrentWorld(nullptr);
    }
}

TEST_F(Retinue, WithoutAWorldNothingIsPlaced) {
    game::playerHeader(1).active = 1;
    game::setComputerSlot(1, true);
    game::gameOptions().armyPoints = 30;
    // The services are installed although no world is, so a creation sent by mistake would be
    // recorded and fail the check.
    world::setUnitServices(&sent_);
    frontend::placeRetinue();
    EXPECT_TRUE(sent_.units.empty());
}

}  // namespace
