/*
 * Follows a building's production from the request to the command that ends it. An idle building
 * starts a request at once and takes the price; a busy one queues it unpaid. The tick moves the
 * percent on and, at the end, sends a command and tries the next entry. The field stats.production
 * tells the states apart: 0 is idle, -1 waits for resources, and a type code is the one running.
 * The services only record commands, so no unit or upgrade appears in these tests.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "building_ops_support.h"
#include "datakit/cfg_table_writer.h"
#include "game/game_rules_state.h"
#include "platform/byte_io.h"
#include "rules/research.h"
#include "rules/type_requirements.h"
#include "world/building.h"
#include "world/building_shots.h"

namespace {

using namespace world;
using testsupport::offered;
using Four = std::array<int, 4>;

class BuildingProductionTest : public testsupport::BuildingOpsTest {
protected:
    void SetUp() override {
        BuildingOpsTest::SetUp();
        // Tests change slots by index, 0 for AKNX and 1 for AKMX, so the order matters. The first
        // letter decides what finishing sends: A a unit request, P finished research, B an
        // upgrade.
        buildings.options = {offered("AKNX", {50, 0, 0, 0}, 10), offered("AKMX", {60, 10, 0, 0}, 20),
                             offered("PRES", {0, 0, 0, 100}, 100), offered("BHB1", {0, 40, 0, 0}, 30),
                             offered("ATKX", {0, 0, 0, 0}, 5)};
    }
    Building& barracks(int16_t side = 0) { return place("BHBA", 10, 10, side); }
    Four stock(int side) { return {buildings.stock[side][0], buildings.stock[side][1], buildings.stock[side][2], buildings.stock[side][3]}; }
    std::vector<rules::TypeCode> queued(const Building& b) {
        std::vector<rules::TypeCode> out;
        // The queue is a list of orders, and a production entry keeps its type code in the order's
        // targetId.
        for (ListRecord* n = b.productionQueue.head(); n; n = n->next) out.push_back(static_cast<rules::TypeCode>(n->order.targetId));
        return out;
    }
    static rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }
    // The code the last unit request (250) asked for.
    rules::TypeCode requestedUnit() {
        const auto sent = buildings.payloads(kCmdCreateUnit);
        if (sent.empty()) return 0;
        platform::ByteReader in(sent.back().data(), sent.back().size());
        // Passes over two 32-bit fields to reach the type code.
        in.skip(8);
        return in.u32();
    }
};

TEST_F(BuildingProductionTest, AQueueWaitsForResourcesAndResumesWhenTheyArrive) {
    Building& b = barracks();
    buildings.stock[0] = {70, 0, 0, 0};
    ASSERT_TRUE(queueBuildingProduction(*world_, 0, b.id, code("AKNX")));
    EXPECT_EQ(b.stats.production, code("AKNX"));
    EXPECT_EQ(stock(0), (Four{20, 0, 0, 0}));
    EXPECT_EQ(b.stats.productionEnd, 1000 + 10000);
    // The first request took 50 of the 70. This one finds the building busy, so it is queued and
    // the 20 left are not touched.
    ASSERT_TRUE(queueBuildingProduction(*world_, 0, b.id, code("AKMX")));
    EXPECT_EQ(queued(b), (std::vector<rules::TypeCode>{code("AKMX")}));

    b.productionTick(6000);
    // 5 of the 10 seconds that began at 1000 have passed.
    EXPECT_EQ(b.stats.productionPercent, 50);
    EXPECT_EQ(b.lifeState, kLifeBusy);
    // The tick at the end does two things: it requests the finished unit and tries the next entry.
    // That costs 60 with 20 in stock, so the building waits and the entry stays at the head of the
    // queue.
    b.productionTick(11000);
    EXPECT_EQ(requestedUnit(), code("AKNX"));
    EXPECT_EQ(b.stats.production, static_cast<rules::TypeCode>(-1));
    EXPECT_EQ(queued(b), (std::vector<rules::TypeCode>{code("AKMX")}));
    b.productionTick(12000);
    EXPECT_EQ(b.stats.production, static_cast<rules::TypeCode>(-1));

    buildings.stock[0] = {60, 10, 0, 0};
    // The services' clock and the tick's argument are separate, so both are moved to the same
    // moment.
    buildings.time = 13000;
    b.productionTick(13000);
    EXPECT_EQ(b.stats.production, code("AKMX"));
    EXPECT_TRUE(queued(b).empty());
    EXPECT_EQ(stock(0), (Four{0, 0, 0, 0}));
}

TEST_F(BuildingProductionTest, CancellingGivesBackOnlyWhatARunningProductionPaid) {
    Building& b = barracks();
    buildings.stock[0] = {50, 0, 0, 0};
    ASSERT_TRUE(b.startProduction(code("AKNX")));
    ASSERT_TRUE(queueBuildingProduction(*world_, 0, b.id, code("AKMX")));
    // Gives back the 50 and empties the queue as well. The queued AKMX had paid nothing, so
    // nothing more comes back.
    b.cancelProduction();
    EXPECT_EQ(stock(0), (Four{50, 0, 0, 0}));
    EXPECT_EQ(b.stats.production, 0u);
    EXPECT_TRUE(queued(b).empty());

    // Waiting for resources: nothing was paid and nothing comes back.
    EXPECT_FALSE(b.startProduction(code("PRES")));
    // The price is 100 of the fourth resource and there is none: the start reports failure yet
    // leaves the building waiting, which a code that is not offered doesn't do.
    EXPECT_EQ(b.stats.production, static_cast<rules::TypeCode>(-1));
    b.cancelProduction();
    EXPECT_EQ(b.stats.production, 0u);
    EXPECT_EQ(stock(0), (Four{50, 0, 0, 0}));
    // cancelQueued(0) leaves a waiting building alone.
    EXPECT_FALSE(b.startProduction(code("PRES")));
    b.cancelQueued(0);
    EXPECT_EQ(b.stats.production, static_cast<rules::TypeCode>(-1));
}

TEST_F(BuildingProductionTest, CancelQueuedStartsTheNextAndRemovesEntriesWithoutRefund) {
    Building& b = barracks();
    buildings.stock[0] = {200, 100, 0, 0};
    ASSERT_TRUE(b.startProduction(code("AKNX")));
    for (const char* c : {"EFOO", "AKMX", "AKNX", "AKMX"}) ASSERT_TRUE(queueBuildingProduction(*world_, 0, b.id, code(c)));
    // Index 0 is the running production, so 3 is the third entry of the queue, the waiting AKNX.
    // Its price was never taken, so the stock stays at 150.
    b.cancelQueued(3);
    EXPECT_EQ(queued(b), (std::vector<rules::TypeCode>{code("EFOO"), code("AKMX"), code("AKMX")}));
    EXPECT_EQ(stock(0), (Four{150, 100, 0, 0}));
    // Index 0: the running one is paid back; "EFOO" starts (doing nothing), which counts as a
    // start: it is consumed and the pump stops there.
    b.cancelQueued(0);
    EXPECT_EQ(b.stats.production, 0u);
    EXPECT_EQ(queued(b), (std::vector<rules::TypeCode>{code("AKMX"), code("AKMX")}));
    EXPECT_EQ(stock(0), (Four{200, 100, 0, 0}));
    // The building is idle now, so there is nothing to give back and the call just starts the head
    // of the queue: 200 - 60 = 140 and 100 - 10 = 90.
    b.cancelQueued(0);
    EXPECT_EQ(b.stats.production, code("AKMX"));
    EXPECT_EQ(queued(b), (std::vector<rules::TypeCode>{code("AKMX")}));
    EXPECT_EQ(stock(0), (Four{140, 90, 0, 0}));
    // A code no longer offered is dropped by the pump of cancelQueued(0), which goes on.
    buildings.options[1].enabled = 0;
    ASSERT_TRUE(queueBuildingProduction(*world_, 0, b.id, code("AKNX")));
    // The queue holds AKMX and AKNX. The disabled AKMX is dropped and AKNX starts within the same
    // call, while EFOO above had ended it.
    b.cancelQueued(0);
    EXPECT_EQ(b.stats.production, code("AKNX"));
    EXPECT_TRUE(queued(b).empty());
}

TEST_F(BuildingProductionTest, ACodeNotOfferedFailsWithoutChangeAndOtherLettersDoNothing) {
    Building& b = barracks();
    // Plenty of everything, so a refusal is about the offer and not the price.
    buildings.stock[0] = {500, 500, 500, 500};
    EXPECT_FALSE(b.startProduction(code("AZZX")));
    // 0 and not -1: a building waiting for a code that is not offered would wait for resources
    // that can't help it.
    EXPECT_EQ(b.stats.production, 0u);
    buildings.options[1].enabled = 0;
    EXPECT_FALSE(b.startProduction(code("AKMX")));
    EXPECT_EQ(b.stats.production, 0u);
    EXPECT_TRUE(b.startProduction(code("EFOO")));
    // The start counted as a success although the code is in no slot, but the building stays idle
    // and pays nothing.
    EXPECT_EQ(b.stats.production, 0u);
    EXPECT_EQ(stock(0), (Four{500, 500, 500, 500}));
}

TEST_F(BuildingProductionTest, ComputerResearchTimeFollowsItsDifficulty) {
    struct Case {
        const char* name;
        bool computer;
        int difficulty;
        const char* code;
        int32_t seconds;
    } cases[] = {
        {"difficulty 7 research", true, 7, "PRES", 60},
        {"difficulty 4 research", true, 4, "PRES", 90},
        {"difficulty 3 research", true, 3, "PRES", 100},
        {"difficulty 7 unit", true, 7, "AKNX", 10},
        {"human research", false, 7, "PRES", 100},
    };
    // Gives the unit the same 100 seconds as the research, so a shortening applied to units too
    // would show as 60.
    buildings.options[0].seconds = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.computer) buildings.computer.insert(2);
        else buildings.computer.erase(2);
        buildings.difficulties[2] = c.difficulty;
        buildings.stock[2] = {1000, 1000, 1000, 1000};
        // A new barracks is idle, so the production of an earlier case is not in the way.
        Building& b = barracks(2);
        ASSERT_TRUE(b.startProduction(code(c.code)));
        // The stamps are in milliseconds: research of 100 seconds takes 60000 at difficulty 7,
        // 90000 at 4 and the full 100000 at 3. A human side gets no shortening even with
        // difficulty 7 set.
        EXPECT_EQ(b.stats.productionEnd - b.stats.productionStart, (std::string(c.code) == "AKNX" ? 100 : c.seconds) * 1000);
    }
}

// A computer side pays without the check, even into debt.
TEST_F(BuildingProductionTest, AComputerSideSkipsTheCostCheck) {
    buildings.computer.insert(1);
    Building& b = barracks(1);
    ASSERT_TRUE(b.startProduction(code("AKMX")));
    // The fixture starts the stock at zero, so the whole price shows as debt.
    EXPECT_EQ(stock(1), (Four{-60, -10, 0, 0}));
}

TEST_F(BuildingProductionTest, FinishedResearchAndUpgradeAreSentToEveryMachine) {
    Building& b = barracks();
    // The fourth resource pays for PRES exactly, and the second covers the 40 of BHB1, so neither
    // start has to wait.
    buildings.stock[0] = {0, 100, 0, 100};
    ASSERT_TRUE(b.startProduction(code("PRES")));
    // Falls exactly on the end: started at 1000, lasting 100 seconds.
    b.productionTick(1000 + 100000);
    const auto research = buildings.payloads(kCmdResearchDone);
    ASSERT_EQ(research.size(), 1u);
    ASSERT_EQ(research[0].size(), kResearchDoneLength);
    platform::ByteReader in(research[0].data(), research[0].size());
    EXPECT_EQ(in.i32(), b.id);
    EXPECT_EQ(in.i32(), 0);
    EXPECT_EQ(in.u32(), code("PRES"));
    EXPECT_EQ(b.stats.production, 0u);

    ASSERT_TRUE(b.startProduction(code("BHB1")));
    buildings.time = 500000;
    // Started at 1000 with 30 seconds, the upgrade was due at 31000; a tick that comes much later
    // still finishes it, and sends it once.
    b.productionTick(500000);
    const auto upgrade = buildings.payloads(kCmdUpgradeBuilding);
    ASSERT_EQ(upgrade.size(), 1u);
    ASSERT_EQ(upgrade[0].size(), kUpgradeBuildingLength);
    platform::ByteReader up(upgrade[0].data(), upgrade[0].size());
    up.skip(8);
    EXPECT_EQ(up.u32(), code("BHB1"));
    // The list covers the whole test, so the research and the upgrade together made a single
    // announcement.
    EXPECT_EQ(buildings.announcements, (std::vector<int>{7}));
}

TEST_F(BuildingProductionTest, AFullArmyHoldsTheUnitAndIsAnnouncedOnce) {
    Building& b = barracks();
    buildings.stock[0] = {100, 0, 0, 0};
    buildingType("BHBA", 2, 2);
    // The unit needs 2 places and 1 is free. The type row comes back const, so its size is set
    // through a cast.
    const_cast<rules::ArmyType&>(striker("AKNX", 1)).size = 2;
    buildings.armyRoom = 1;
    ASSERT_TRUE(b.startProduction(code("AKNX")));
    // Three ticks at or past the end. With no room the production stays, paid for and finished,
    // and is tried again at the next tick.
    for (int32_t t : {11000, 12000, 13000}) b.productionTick(t);
    EXPECT_EQ(b.stats.production, code("AKNX"));
    EXPECT_EQ(buildings.codesSent(kCmdCreateUnit), 0);
    EXPECT_EQ(buildings.announcements, (std::vector<int>{2}));
    buildings.armyRoom = 2;
    b.productionTick(14000);
    EXPECT_EQ(requestedUnit(), code("AKNX"));
    EXPECT_EQ(b.stats.production, 0u);
    // Cleared once the unit is released, so that a later full army can be announced again.
    EXPECT_FALSE(b.stats.armyFullShown);
}

TEST_F(BuildingProductionTest, TheUnitRequestCarriesExitTileExperienceProfileAndRally) {
    Building& b = barracks();
    buildings.stock[0] = {100, 0, 0, 0};
    // Held for the 10 read below as the new unit's experience; the fake's newUnitExperience gives
    // 0.
    buildings.research.insert({0, code("PTRN")});
    b.unitProfileSet = 1;
    b.unitProfile = 3;
    b.unitProfileValue = 9;
    b.setRallyPoint(20, 21);
    ASSERT_TRUE(b.startProduction(code("AKNX")));
    b.productionTick(11000);
    const auto sent = buildings.payloads(kCmdCreateUnit);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 60u);
    platform::ByteReader in(sent[0].data(), sent[0].size());
    EXPECT_EQ(in.i32(), -1);
    EXPECT_EQ(in.i32(), 0);
    EXPECT_EQ(in.u32(), code("AKNX"));
    int x = 0, y = 0;
    // The expected tile is asked of the building itself, so the test doesn't depend on where the
    // exit lies.
    b.exitTile(x, y);
    EXPECT_EQ(in.i16(), x);
    EXPECT_EQ(in.i16(), y);
    EXPECT_EQ(in.i16(), 10);
    // 18 bytes have been read, three fields of 4 and three of 2. Each skip is written as the
    // wanted offset less the bytes read, which puts the rally point at 43 and 45 and the profile
    // at 56.
    in.skip(43 - 18);
    EXPECT_EQ(in.i16(), 20);
    EXPECT_EQ(in.i16(), 21);
    in.skip(56 - 47);
    EXPECT_EQ(in.u8(), 3);
}

TEST_F(BuildingProductionTest, HeroesAreNotMadeWhileTheHeroPlays) {
    Building& b = barracks();
    buildings.heroPlaying = true;
    ASSERT_TRUE(b.startProduction(code("ATKX")));
    // 5 seconds from 1000 end at 6000, so the production is over. It is dropped without a request,
    // where a full army would have held it.
    b.productionTick(7000);
    EXPECT_EQ(buildings.codesSent(kCmdCreateUnit), 0);
    EXPECT_EQ(b.stats.production, 0u);
}

TEST_F(BuildingProductionTest, RepeatQueuesUnitsAgainButNotHeroesOrUnitsMissingARequirement) {
    rules::TypeRequirements& record = rules::requirementsTable().records[0];
    record = rules::TypeRequirements{};
    record.code = code("AKMX");
    record.required[0][0] = code("BHBA");
    // The requirements table is shared beyond this fixture, so the count goes back to 0 at the
    // end; otherwise later tests would find AKMX needing BHBA.
    rules::requirementsTable().count = 1;
    struct Case {
        const char* name;
        const char* code;
        bool requirementMissing;
        bool again;
    } cases[] = {
        {"a unit", "AKNX", false, true},
        {"a hero code", "ATKX", false, false},
        {"requirement present", "AKMX", false, true},
        {"requirement missing", "AKMX", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildings.unavailable.clear();
        if (c.requirementMissing) buildings.unavailable.insert(code("BHBA"));
        buildings.stock[0] = {60, 10, 0, 0};
        Building& b = barracks();
        b.repeatProduction = 1;
        // The start succeeds even in the case with the requirement missing; what differs there is
        // whether the finished unit is queued again.
        ASSERT_TRUE(b.startProduction(code(c.code)));
        // Emptied before the finishing tick, so that a repeated unit can't start at once and stays
        // in the queue where the check finds it.
        buildings.stock[0] = {};
        b.productionTick(100000);
        // Queued again, the pump finds no resources and waits with it at the head.
        EXPECT_EQ(queued(b), c.again ? std::vector<rules::TypeCode>{code(c.code)} : std::vector<rules::TypeCode>{});
        EXPECT_EQ(b.stats.production, c.again ? static_cast<rules::TypeCode>(-1) : 0u);
    }
    rules::requirementsTable().count = 0;
}

// A production of no time (a zero-second slot) ends on the next tick instead of dividing by its
// span; a paused one (an upgrade under way) keeps its percent.
TEST_F(BuildingProductionTest, ZeroSpanCompletesAndAnUpgradePausesTheProduction) {
    Building& b = barracks();
    buildings.options[0].seconds = 0;
    buildings.stock[0] = {100, 0, 0, 0};
    ASSERT_TRUE(b.startProduction(code("AKNX")));
    // Start and end are both 1000, so the span that the percent is divided by is 0.
    b.productionTick(1000);
    EXPECT_EQ(requestedUnit(), code("AKNX"));

    buildings.options[0].seconds = 10;
    ASSERT_TRUE(b.startProduction(code("AKNX")));
    // The clock still reads 1000, so 2 of the 10 seconds have passed: 20 percent.
    b.productionTick(3000);
    EXPECT_EQ(b.stats.productionPercent, 20);
    b.underConstruction = 1;
    // Well past the end at 11000, yet nothing finishes while underConstruction is set.
    b.productionTick(50000);
    EXPECT_TRUE(b.stats.productionPaused);
    EXPECT_EQ(b.stats.productionPercent, 20);
    EXPECT_EQ(b.stats.production, code("AKNX"));
}

TEST_F(BuildingProductionTest, RecruitRequestsOnlyForThatSidesBuilding) {
    Building& b = barracks(1);
    buildings.stock[1] = {100, 0, 0, 0};
    // A request names the side and the building separately, and the two have to agree. Here side 0
    // names a building of side 1, and the next line names an id that no building has.
    EXPECT_FALSE(queueBuildingProduction(*world_, 0, b.id, code("AKNX")));
    EXPECT_FALSE(queueBuildingProduction(*world_, 1, 9999, code("AKNX")));
    EXPECT_TRUE(queueBuildingProduction(*world_, 1, b.id, code("AKNX")));
}

// The options of the production row: the slots of the race in row order, priced, enabled by the
// slot's level.
TEST_F(BuildingProductionTest, OptionsFollowTheProductionRowOfTheSidesRace) {
    const std::string cfg = datakit::cfgFileContent(
        {{"[BUILDINGS]", {}},
         {"[HEADINGS]", {"    Main"}},
         {"[LIST]", {}},
         {"[RULES]", {}},
         {"[PRODUCTION]", {datakit::productionCfgRow("BHBA", 'H', {"0-AKNX", "------", "0-AKMX"}, {}, 0)}},
         {"[CONSTRUCTION]", {}},
         {"[DEPENDENCIES]", {}}});
    auto file = platform::Stream::open(folder_.write("Production.cfg", cfg), "r");
    ASSERT_TRUE(rules::readBuildingTable(file.get()));
    rules::ArmyType& knight = const_cast<rules::ArmyType&>(striker("AKNX"));
    // Price and time are taken from the army type row and not from the option list set up for the
    // other tests: the 45 and 12 come back in the first slot.
    knight.cost[0] = 45;
    knight.buildTime = 12;
    striker("AKMX");
    // The race is global state, so it is saved here and put back at the end for the tests that
    // follow.
    const int16_t savedRace = game::playerRace(0);
    game::playerRace(0) = 0;
    Building& b = barracks();
    ProductionOption options[kProductionSlots];
    // Calls the function itself and not the fake's productionOptions. The result counts the two
    // filled slots, but the blank one keeps its place, so AKMX stays at index 2.
    EXPECT_EQ(makeProductionOptions(b, 0, options), 2);
    EXPECT_EQ(options[0].code, code("AKNX"));
    EXPECT_EQ(options[0].cost[0], 45);
    EXPECT_EQ(options[0].seconds, 12);
    EXPECT_EQ(options[1].code, 0u);
    EXPECT_FALSE(options[1].enabled);
    EXPECT_EQ(options[2].code, code("AKMX"));
    game::playerRace(0) = savedRace;
}

}  // namespace
