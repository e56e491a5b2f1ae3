// The computer player set: which slots get players, the round-robin turns with the threat map on
// every fourth step, the value tables read from the type records, the distances and the grudges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/race_variants.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "world/game_services.h"
#include "platform/byte_io.h"
#include "rules/army_config.h"
#include "rules/type_records.h"

namespace {

// The computer flags, player headers and type tables these tests write are global, so the fixture
// resets or restores them around each test. A test may overwrite them freely, but the host flag is
// not covered and must be put back by the test that changes it.
class ComputerPlayerSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetGameSetup();
        saved_ = std::make_unique<rules::TypeTables>(rules::typeTables());
    }
    void TearDown() override {
        // A computer flag left set could give a later test a player it does not expect, so the
        // flags of slots 0 to 6 are cleared one by one.
        for (int s = 0; s < 7; ++s) game::setComputerSlot(s, false);
        game::resetGameSetup();
        rules::typeTables() = *saved_;
    }
    // Sides that take part, played by the computer (race 0).
    static void computerSides(const std::vector<int>& sides) {
        // Side 6, the neutral one, is not passed in by these tests: it gets its player without a
        // computer flag.
        for (int s : sides) {
            game::playerHeader(s).active = 1;
            game::playerHeader(s).aiLevel = 3;
            game::setComputerSlot(s, true);
        }
    }
    std::unique_ptr<rules::TypeTables> saved_;
};

// nextSlot() read after a call names the slot that call has just served. With players in 2 and 6,
// nine calls serve 2, 6, 2, 6 and so on to 2, which gives slot 2 five turns and slot 6 four. The
// threat map is rebuilt on calls 1, 5 and 9, the ones that find the phase at zero.
TEST_F(ComputerPlayerSetTest, StepsRunTheSlotsInTurnAndTheThreatMapEveryFourthCall) {
    struct Case {
        const char* name;
        std::vector<int> computers;
        std::vector<int> defeated;
        int screenState;
        std::vector<int> slots;        // the slot whose turn came after each call (-1: none)
        std::vector<int> threatCalls;  // 1-based calls that rebuilt the threat map
        std::vector<int> turns;        // turns taken per slot 0-6 after the calls
    };
    // The defeated side shows that having a place and taking a turn differ: slot 2 still comes up
    // on calls 1 and 3, yet its count stays 0. In the last case the screen state is 1, so neither
    // the slot, the phase's threat map nor the turn counts move.
    const Case cases[] = {
        {"slots 2 and 6", {2}, {}, 2, {2, 6, 2, 6, 2, 6, 2, 6, 2}, {1, 5, 9}, {0, 0, 5, 0, 0, 0, 4}},
        {"neutral only", {}, {}, 2, {6, 6, 6}, {1}, {0, 0, 0, 0, 0, 0, 3}},
        {"defeated side keeps its place", {2}, {2}, 2, {2, 6, 2, 6}, {1}, {0, 0, 0, 0, 0, 0, 2}},
        {"game not running", {2}, {}, 1, {0, 0, 0, 0, 0}, {}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::resetGameSetup();
        computerSides(c.computers);
        // The side is marked as out before the players are made, and it still gets one, since slot
        // 2 appears in the expected order.
        for (int s : c.defeated) game::sideGameState(s).out = 1;
        ai::ComputerPlayerSet set;
        set.createComputerPlayers();
        std::vector<int> threatCalls, slots;
        int call = 0;
        // The callback captures call by reference, so it records the number of the call under way.
        // That is why call is set before runComputerPlayers below.
        set.updateThreatMap = [&] { threatCalls.push_back(call); };
        for (size_t i = 0; i < c.slots.size(); ++i) {
            call = static_cast<int>(i) + 1;
            set.runComputerPlayers(c.screenState);
            slots.push_back(set.nextSlot());
        }
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(threatCalls, c.threatCalls);
        std::vector<int> turns;
        // A slot without a player counts as 0 turns, the same as a defeated one; only the slot
        // list above tells the two apart.
        for (int s = 0; s < 7; ++s) turns.push_back(set.player(s) ? set.player(s)->turnsTaken : 0);
        EXPECT_EQ(turns, c.turns);
        for (int s : c.computers) game::setComputerSlot(s, false);
    }
}

// The phase advances even with nobody to play: nine calls rebuild the map on calls 1, 5 and 9 and
// leave the phase at 9 mod 4 = 1, while the slot stays at its starting 0.
TEST_F(ComputerPlayerSetTest, AnEmptySetOnlyAdvancesThePhase) {
    ai::ComputerPlayerSet set;
    int threatCalls = 0;
    set.updateThreatMap = [&] { ++threatCalls; };
    for (int i = 0; i < 9; ++i) set.runComputerPlayers(2);
    EXPECT_EQ(threatCalls, 3);
    EXPECT_EQ(set.phase(), 1);
    EXPECT_EQ(set.nextSlot(), 0);
}

TEST_F(ComputerPlayerSetTest, PlayersAreMadeOnlyOnTheHostForActiveComputerSidesOfAKnownRace) {
    computerSides({1, 3, 4});
    // The race is set after computerSides so that side 4 is active and flagged, and only its
    // unknown race keeps it out. Creation then goes on, because slot 6 is still filled.
    game::playerHeader(4).race = 20;  // no variant
    game::playerHeader(5).active = 1;  // a human side
    {
        ai::ComputerPlayerSet set;
        set.createComputerPlayers();
        std::vector<int> made;
        for (int s = 0; s < 7; ++s)
            if (set.player(s)) made.push_back(s);
        EXPECT_EQ(made, (std::vector<int>{1, 3, 6}));
    }
    {
        // Off the host not even the neutral player is made. The check below is an EXPECT, so a
        // failure still reaches the line that turns the host flag back on for later tests.
        world::setHostForTest(false);
        ai::ComputerPlayerSet set;
        set.createComputerPlayers();
        EXPECT_FALSE(set.anyPlayers());
        world::setHostForTest(true);
    }
}

TEST_F(ComputerPlayerSetTest, APlayerThatCannotBeMadeLeavesItsSlotAndEveryLaterOneEmpty) {
    computerSides({1, 3, 5});
    ai::ComputerPlayerSet set;
    // The replaced factory fails for side 3 only. Slots are filled in ascending order and the
    // first null ends the work, so 1 is made while 5 and 6 are never reached. An unknown race, by
    // contrast, merely skips its own slot.
    set.makePlayer = [&](int race, int side) -> std::unique_ptr<ai::ComputerPlayer> {
        if (side == 3) return nullptr;
        return std::make_unique<ai::ComputerPlayer>(side, ai::makeProductionPlanner(race, side, &set.settingsStore()), &set);
    };
    set.createComputerPlayers();
    EXPECT_NE(set.player(1), nullptr);
    for (int s : {3, 5, 6}) EXPECT_EQ(set.player(s), nullptr) << s;
}

TEST_F(ComputerPlayerSetTest, HandOverAndDestroy) {
    computerSides({2});
    ai::ComputerPlayerSet set;
    set.createComputerPlayers();
    ai::ComputerPlayer* existing = set.player(2);
    // Asking for a slot that already has a player succeeds and keeps the same object, so pointers
    // to it stay valid and its state is not lost.
    EXPECT_TRUE(set.createComputerPlayer(2));
    EXPECT_EQ(set.player(2), existing);
    EXPECT_FALSE(set.createComputerPlayer(4));  // its computer flag is clear
    EXPECT_EQ(set.player(4), nullptr);
    game::playerHeader(4).active = 1;
    game::setComputerSlot(4, true);
    EXPECT_TRUE(set.createComputerPlayer(4));
    EXPECT_NE(set.player(4), nullptr);
    EXPECT_NE(set.settingsStore().existingAiSettings(4), nullptr);
    // Slots run from 0 to 6, so 7 is the first number refused.
    EXPECT_FALSE(set.createComputerPlayer(7));

    // Every player goes, the neutral side's too (a leak check would see the rest).
    set.destroyComputerPlayers();
    for (int s = 0; s < 7; ++s) EXPECT_EQ(set.player(s), nullptr) << s;
    // The settings made along with side 4's player go with it, and the value tables return to
    // their unbuilt state.
    EXPECT_EQ(set.settingsStore().existingAiSettings(4), nullptr);
    EXPECT_FALSE(set.values().built());
}

TEST_F(ComputerPlayerSetTest, DamageCountsOnlyForASidePlayedByTheComputer) {
    computerSides({2});
    ai::ComputerPlayerSet set;
    set.createComputerPlayers();
    // The first argument is the side that was hit and the last is the attacker, which indexes the
    // grudge array of the victim's player. Only this call leaves a trace: 40 in entry 0.
    set.noteDamageFromSide(2, 40, 0);
    set.noteDamageFromSide(1, 40, 0);   // a human side: nobody keeps it
    set.noteDamageFromSide(2, 40, 7);   // no such attacker
    set.noteDamageFromSide(2, 40, -1);  // no attacker
    // The damaged side is range checked as well as the attacker, so 9 must be ignored and not used
    // as an index.
    set.noteDamageFromSide(9, 40, 0);
    EXPECT_EQ(set.player(2)->grudge, (std::array<int32_t, 7>{40, 0, 0, 0, 0, 0, 0}));
}

// The combat values read the type records at their offsets: a unit's at 30, 32, 36, 50 and 54, a
// building's at 36, 38, 42 and 56.
TEST_F(ComputerPlayerSetTest, ValuesComeFromTheRecordOffsetsAndOnlyFromRowsThatExist) {
    struct Field {
        size_t offset;
        int16_t value;
    };
    // Builds a zeroed record and stores each 16-bit value low byte first, so 999 at offset 28
    // becomes E7 03.
    auto record = [](size_t size, std::initializer_list<Field> fields) {
        std::vector<uint8_t> bytes(size, 0);
        for (const Field& f : fields) {
            bytes[f.offset] = static_cast<uint8_t>(f.value & 0xFF);
            bytes[f.offset + 1] = static_cast<uint8_t>((f.value >> 8) & 0xFF);
        }
        return bytes;
    };
    // damage 50 / 2 + hit points 200 / 4 + range 5 + combat 7 + speed 3; build time 28 plays no part
    const auto unitBytes = record(rules::kArmyTypeSize, {{28, 999}, {30, 7}, {32, 3}, {36, 200}, {50, 50}, {54, 5}});
    // ((combat 7 + speed 3 + damage 9) x 2 + hit points 1000) x 2; with damage 0 the value is 0
    const auto towerBytes = record(rules::kBuildingTypeSize, {{36, 7}, {38, 3}, {42, 1000}, {56, 9}});
    const auto wallBytes = record(rules::kBuildingTypeSize, {{36, 7}, {38, 3}, {42, 1000}, {56, 0}});
    // Four maximum values give (3 x 32767 x 2 + 32767) x 2 = 458738, which only comes out right if
    // the sum is kept in 32 bits.
    const auto strongBytes =
        record(rules::kBuildingTypeSize, {{36, 32767}, {38, 32767}, {42, 32767}, {56, 32767}});

    rules::TypeTables& tables = rules::typeTables();
    // Starting from blank tables sets the counts to zero, so the three buildings land in rows 0, 1
    // and 2 as buildingCount rises.
    tables = rules::TypeTables();
    platform::ByteReader unitIn(unitBytes.data(), unitBytes.size());
    ASSERT_TRUE(rules::readArmyType(unitIn, tables.armies[0]));
    for (const auto* bytes : {&towerBytes, &wallBytes, &strongBytes}) {
        platform::ByteReader in(bytes->data(), bytes->size());
        ASSERT_TRUE(rules::readBuildingType(in, tables.buildings[tables.buildingCount++]));
    }
    tables.armyCount = 1;
    // Row 1 holds a full copy of row 0 but lies past armyCount, so it must give the default 200
    // and not 90: the count decides, not the contents.
    tables.armies[1] = tables.armies[0];  // a row past those that exist
    ASSERT_EQ(rules::heroCount(), 0);

    ai::TypeValueTables values;
    // The values are worked out from the records here, so the tables and their counts have to be
    // complete before this call.
    values.build();
    struct Row {
        const char* what;
        int32_t value;
        int32_t expected;
    };
    const Row rows[] = {
        {"unit row 0", values.unitTypeValue(0), 25 + 50 + 5 + 7 + 3},
        {"unit row 1, not loaded", values.unitTypeValue(1), 200},
        {"unit -1", values.unitTypeValue(-1), 200},
        {"unit 280", values.unitTypeValue(280), 200},
        {"tower", values.buildingTypeValue(0), (19 * 2 + 1000) * 2},
        {"wall", values.buildingTypeValue(1), 0},
        {"strong, past 16 bits", values.buildingTypeValue(2), (3 * 32767 * 2 + 32767) * 2},
        {"building 3, not loaded", values.buildingTypeValue(3), 200},
        {"building -1", values.buildingTypeValue(-1), 200},
        {"building 330", values.buildingTypeValue(330), 200},
    };
    for (const Row& r : rows) EXPECT_EQ(r.value, r.expected) << r.what;
}

TEST_F(ComputerPlayerSetTest, DistancesPastTheTableAreComputed) {
    struct Case {
        int a, b, expected;
    };
    // The sign of a coordinate plays no part and the fraction is dropped: 1,1 is 1.41 and gives 1,
    // 160,160 is 226.27 and gives 226.
    const Case cases[] = {{0, 0, 0}, {3, 4, 5}, {1, 1, 1}, {99, 99, 140}, {-3, -4, 5},
                          {100, 0, 100}, {150, 0, 150}, {-120, 50, 130}, {160, 160, 226}};
    for (const Case& c : cases) EXPECT_EQ(ai::tableDistance(c.a, c.b), c.expected) << c.a << "," << c.b;
}

}  // namespace
