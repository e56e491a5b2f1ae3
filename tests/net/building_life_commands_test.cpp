// The building life, transport and garrison commands on one machine: what each handler does to
// the world, what it refuses (another side, unknown codes, negative costs, counts past the lists,
// full garrisons and transports), what the host's handlers send, and the payloads byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "datakit/building_command_writer.h"
#include "datakit/building_life_command_writer.h"
#include "net/building_life_commands.h"
#include "net/building_life_records.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/building_records.h"
#include "world/building_ops_support.h"
#include "world/unit.h"
#include "world/unit_conditions.h"
#include "world/unit_order_helpers.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Handler = void (*)(const uint8_t*, uint32_t, int32_t);
using world::Building;
using world::Unit;

// Hands the handler the payload's real size, so its own length check judges exactly the bytes the
// writer produced. The third argument is 1 for every call here, as in the loopback below.
void run(Handler handler, const Bytes& payload) {
    handler(payload.data(), static_cast<uint32_t>(payload.size()), 1);
}

// The packers return arrays whose size depends on the command. Copying them into a vector gives
// them all one type, so they compare with the writers' output through a plain ==.
template <size_t N>
Bytes bytesOf(const std::array<uint8_t, N>& bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

// The larger of the two axis distances, so a diagonal neighbour is at 1, as a straight one is. A
// result of at most 1 means the tile itself or one of the eight around it.
int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

// A payload read into its record and written again; empty when the reader refuses it.
template <typename Record, bool (*Unpack)(const uint8_t*, uint32_t, Record&), auto Pack>
Bytes repacked(const uint8_t* payload, uint32_t length) {
    Record record{};
    // The empty vector works as the sign of refusal because every payload compared here has at
    // least one byte.
    if (!Unpack(payload, length, record)) return {};
    return bytesOf(Pack(record));
}

// The same round trip as the template above, written out because this packer takes two ids where
// the template needs one that takes the whole record.
Bytes repackedIntoBuilding(const uint8_t* payload, uint32_t length) {
    net::UnitIntoBuilding record;
    if (!net::unpackUnitIntoBuilding(payload, length, record)) return {};
    return bytesOf(world::packUnitIntoBuilding(record.unitId, record.buildingId));
}

// Written out for the same reason: the packer wants the ids and the sides as two separate arrays,
// followed by the count and the landing.
Bytes repackedUnload(const uint8_t* payload, uint32_t length) {
    net::UnloadRequest r;
    if (!net::unpackUnloadRequest(payload, length, r)) return {};
    int32_t ids[net::kMaxUnloaded];
    int16_t sides[net::kMaxUnloaded];
    // Copies the whole list and not just the first count entries, so no element of the local
    // arrays stays uninitialised whatever count the payload carries.
    for (int i = 0; i < net::kMaxUnloaded; ++i) {
        ids[i] = r.unitIds[i];
        sides[i] = r.unitSides[i];
    }
    return bytesOf(world::packUnloadRequest(r.transportId, r.transportSide, ids, sides, r.count, r.landX, r.landY));
}

// The building services of the fixture; the commands the host's handlers send are run at once,
// as sending runs them on the sending machine.
class LoopbackServices : public testsupport::OpsServices {
public:
    // Records the command through the base class first and runs it second. A test can therefore
    // check both what was sent and what it did to the world. Codes other than these three are
    // recorded and have no further effect.
    void sendCommand(uint16_t code, const uint8_t* payload, uint32_t length, bool guaranteed) override {
        OpsServices::sendCommand(code, payload, length, guaranteed);
        Handler handler = code == net::kUnloadUnitCode     ? &net::applyUnloadUnit
                          : code == net::kLeaveGarrisonCode ? &net::applyLeaveGarrison
                          : code == net::kPlaceOutsideCode  ? &net::applyPlaceOutside
                                                            : nullptr;
        // The handler runs before sendCommand returns. A host handler that sends one command per
        // unit thus finds the world already changed by the first unit when it turns to the second.
        if (handler) handler(payload, length, 1);
    }
};

// gtest builds a new fixture object for each test, so the lists kept in loop start afresh every
// time. Within one test they grow, and the counts taken from them are totals since the start
// unless the test clears them.
class BuildingLifeTest : public testsupport::BuildingOpsTest {
protected:
    void SetUp() override {
        BuildingOpsTest::SetUp();
        // Has to follow the base SetUp, so that loop replaces whatever services were installed
        // there. Without it the host handlers' commands would not be run back into the world.
        world::setBuildingServices(&loop);
        // Gives sides 0 to 6 the same stock of four resources. The repair test overwrites it with
        // 1000 each.
        for (int s = 0; s < 7; ++s) loop.stock[s] = {100, 100, 100, 100};
    }
    // Makes sure a building type with this code exists, adding it only when the table has none, so
    // that calling it for a type registered earlier creates no duplicate entry.
    void known(const char* code) {
        const rules::TypeCode c = rules::makeTypeCode(code);
        for (int i = 0; i < rules::typeTables().buildingCount; ++i)
            if (rules::typeTables().buildings[i].code == c) return;
        buildingType(code, 2, 2);
    }
    // Places a building with chosen hit points. Both values are narrowed to 16 bits, so they must
    // not exceed 32767.
    Building& withHitPoints(const char* code, int x, int y, int hp, int maxHp, int16_t side = 0) {
        world::BuildingStats stats;
        stats.hp = static_cast<int16_t>(hp);
        stats.maxHp = static_cast<int16_t>(maxHp);
        return place(code, x, y, side, stats);
    }
    // Makes an ordinary foot unit and then overwrites its size, which lets the transport tests
    // pick any load, even 0, without a type for each.
    Unit& sized(int size, int16_t side = 0) {
        Unit& u = soldier("AFOO", 0, side);
        u.size = static_cast<int16_t>(size);
        return u;
    }
    // Counts the notes whose first number is the kind and whose third is the id. The middle number
    // is ignored, so a note matches whatever it holds there.
    int panelNotes(int kind, int32_t id) const {
        return static_cast<int>(std::count_if(loop.panel.begin(), loop.panel.end(),
                                              [&](const std::array<int, 3>& n) { return n[0] == kind && n[2] == id; }));
    }

    LoopbackServices loop;
};

// ---- buildings

TEST_F(BuildingLifeTest, AnUpgradeTakesItsCodeOnceAndAnUnknownCodeOrAnotherSideChangesNothing) {
    // Both upgrade targets are registered up front. BZZZ is left out on purpose, as the unknown
    // code of the second case.
    known("BKH3");
    known("BHBA");
    Building& keep = withHitPoints("BKH0", 10, 10, 500, 500);
    // The counter is compared relative to its value after placing, so the test does not depend on
    // where a new building starts.
    const int firstLevel = keep.stats.upgradeCount;
    // The rows run in order on the same keep and build on each other. The two refused commands
    // come first and must leave 500 hit points; the upgrade then gives 600, and the repeat must
    // still show 600 and not a second gain.
    const struct {
        const char* what;
        int32_t side;
        const char* code;
        int hp;
        const char* shown;
        int upgrades;
    } cases[] = {
        {"another side", 1, "BKH3", 500, "BKH0", 0},
        {"unknown code", 0, "BZZZ", 500, "BKH0", 0},
        {"upgrade", 0, "BKH3", 600, "BKH3", 1},
        {"the same code again", 0, "BKH3", 600, "BKH3", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run(&net::applyBuildingUpgrade, datakit::upgradePayload(keep.id, c.side, rules::makeTypeCode(c.code)));
        EXPECT_EQ(keep.stats.hp, c.hp);
        // One number serves for both checks because the keep starts at full health, 500 of 500,
        // and the upgrade raises the current and the maximum value by the same 100.
        EXPECT_EQ(keep.stats.maxHp, c.hp);
        EXPECT_EQ(keep.figure->code, rules::makeTypeCode(c.shown));
        EXPECT_EQ(keep.stats.upgradeCount, firstLevel + c.upgrades);
        // The list is never cleared between the rows, so this is a running total: 0, 0, 1 and
        // still 1 after the repeated command.
        EXPECT_EQ(std::count(loop.statistics.begin(), loop.statistics.end(), std::pair<int, int>{10, 0}), c.upgrades);
        EXPECT_EQ(panelNotes(1, keep.id), c.upgrades);
    }
    // A hall that now takes a rally point (and did not before) gets garrison marker 2.
    Building& hall = place("BKH0", 20, 10);
    // Checked before the upgrade so that the 2 afterwards can only come from the handler.
    EXPECT_EQ(hall.garrisonCount, 0);
    run(&net::applyBuildingUpgrade, datakit::upgradePayload(hall.id, 0, rules::makeTypeCode("BHBA")));
    EXPECT_EQ(hall.figure->code, rules::makeTypeCode("BHBA"));
    EXPECT_EQ(hall.garrisonCount, 2);
}

TEST_F(BuildingLifeTest, TheConstructionStateSetsTheSiteAndTakesTheBuilderInAndOut) {
    // The command carries times relative to now, and the handler turns them into clock values.
    // With the clock at 10000, 20000 left gives an end of 30000, and a total of 50000 puts the
    // start at 30000 - 50000 = -20000. A negative start is valid.
    loop.time = 10000;
    Building& site = withHitPoints("BHTW", 10, 10, 40, 400);
    Unit& builder = soldier("AFOO", 0);
    run(&net::applyConstructionState, datakit::constructionStatePayload(site.id, 900, 3, 20000, 50000, false, builder.id, 9));
    EXPECT_EQ(site.underConstruction, 1);
    EXPECT_EQ(site.stats.hp, 400);  // at most the maximum
    // The payload asked for stage 9; the handler limits it to 2. The last command below sends 1,
    // which is within the range and arrives unchanged.
    EXPECT_EQ(site.constructionStage, 2);
    EXPECT_EQ(site.figure->frame, 3);
    EXPECT_EQ(site.constructionEnd, 30000);
    EXPECT_EQ(site.constructionStart, -20000);
    EXPECT_EQ(site.builder, &builder);
    EXPECT_EQ(builder.inside, 1);

    // An enemy's unit does not raise the site.
    Unit& enemy = soldier("AFOO", 0, 1);
    // The payload also carries 100 hit points. That the site stays at 400 shows that the whole
    // command is dropped, and not just the change of builder.
    run(&net::applyConstructionState, datakit::constructionStatePayload(site.id, 100, 0, 0, 0, false, enemy.id, 0));
    EXPECT_EQ(site.builder, &builder);
    EXPECT_EQ(enemy.inside, 0);
    EXPECT_EQ(site.stats.hp, 400);

    loop.time = 12000;
    // The flag is now true, which takes the builder out and frees the site's pointer to it. Decay
    // is set 250 after the current time, 12000 + 250 = 12250. The 120 hit points are accepted
    // although they are lower than before.
    run(&net::applyConstructionState, datakit::constructionStatePayload(site.id, 120, 0, 0, 0, true, builder.id, 1));
    EXPECT_EQ(site.builder, nullptr);
    EXPECT_EQ(builder.inside, 0);
    EXPECT_EQ(site.decayAt, 12250);
    EXPECT_EQ(site.stats.hp, 120);
    EXPECT_EQ(site.constructionStage, 1);
}

TEST_F(BuildingLifeTest, TheHostsHitPointsCompleteAConstructionAndTheSenderWritesThem) {
    Building& site = withHitPoints("BHTW", 10, 10, 40, 400);
    site.underConstruction = 1;
    // The side in the payload has to match the building's, so side 1 must leave the construction
    // open. The same command with side 0 then closes it and sets the hit points.
    run(&net::applyConstructionHitPoints, datakit::constructionCompletePayload(site.id, 1, 390));
    EXPECT_EQ(site.underConstruction, 1);  // not the building's side
    run(&net::applyConstructionHitPoints, datakit::constructionCompletePayload(site.id, 0, 390));
    EXPECT_EQ(site.underConstruction, 0);
    EXPECT_EQ(site.stats.hp, 390);
    run(&net::applyConstructionHitPoints, datakit::constructionCompletePayload(site.id, 0, 100));
    EXPECT_EQ(site.stats.hp, 390);  // a finished building keeps its hit points

    // The sender puts the real time in the payload's last field, so it is fixed here to make the
    // bytes predictable.
    loop.realTime = 7777;
    net::sendConstructionHitPoints(site.id);
    EXPECT_EQ(loop.lastSent(net::kConstructionHitPointsCode), datakit::constructionCompletePayload(site.id, 0, 390, 7777));
    // No building has this id, so nothing may be sent and the count stays at the one command from
    // the call before.
    net::sendConstructionHitPoints(13999);
    EXPECT_EQ(loop.codesSent(net::kConstructionHitPointsCode), 1);
}

TEST_F(BuildingLifeTest, ARepairIsTakenOnlyAtThePriceEveryMachineComputes) {
    // At half its hit points a type costing 300 and 40 repairs for 75 and 10 in 90 s, fast for
    // 150 and 20 in 45 s.
    const struct {
        // Each refused row differs from a valid order in a detail or two. In "past the maximum"
        // the costs are scaled with the amount, 75 * 1.5 = 112.5 cut to 112 and 10 * 1.5 = 15, but
        // 100 + 150 would exceed the maximum of 200.
        const char* what;
        int side;
        int fast;
        int restores;
        int seconds;
        std::vector<int> costs;
        int hp;
        std::array<int, 4> left;
        bool repairs;
    } cases[] = {
        {"the normal price", 0, 0, 100, 90, {75, 0, 10, 0}, 100, {925, 1000, 990, 1000}, true},
        {"the fast price", 0, 1, 100, 45, {150, 0, 20, 0}, 100, {850, 1000, 980, 1000}, true},
        {"for nothing", 0, 0, 100, 90, {0, 0, 0, 0}, 100, {1000, 1000, 1000, 1000}, false},
        {"below the price", 0, 0, 100, 90, {74, 0, 10, 0}, 100, {1000, 1000, 1000, 1000}, false},
        {"in less time", 0, 0, 100, 10, {75, 0, 10, 0}, 100, {1000, 1000, 1000, 1000}, false},
        {"past the maximum", 0, 0, 150, 90, {112, 0, 15, 0}, 100, {1000, 1000, 1000, 1000}, false},
        {"a negative cost", 0, 0, 100, 90, {75, -50, 10, 0}, 100, {1000, 1000, 1000, 1000}, false},
        {"a fast flag of 2", 0, 2, 100, 90, {75, 0, 10, 0}, 100, {1000, 1000, 1000, 1000}, false},
        {"at full health", 0, 0, 0, 90, {}, 200, {1000, 1000, 1000, 1000}, false},
        {"another side", 1, 0, 100, 90, {75, 0, 10, 0}, 100, {1000, 1000, 1000, 1000}, false},
        {"a side out of range", 9, 0, 100, 90, {75, 0, 10, 0}, 100, {1000, 1000, 1000, 1000}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stock is refilled for every row and a new tower is placed, so a payment or a running
        // repair from one row cannot affect the next.
        for (int s = 0; s < 7; ++s) loop.stock[s] = {1000, 1000, 1000, 1000};
        Building& tower = withHitPoints("BHTW", 10, 10, c.hp, 200);
        rules::BuildingType* type = rules::findBuildingType(rules::makeTypeCode("BHTW"));
        ASSERT_NE(type, nullptr);
        // Only resources 0 and 2 have a price, so only those entries of the remaining stock move:
        // 1000 - 75 = 925 and 1000 - 10 = 990. The costs must be set before the command runs, as
        // the handler works out its own price from the type.
        type->cost[0] = 300;
        type->cost[2] = 40;
        run(&net::applyStartRepair, datakit::startRepairPayload(tower.id, c.side, c.fast, c.restores, c.seconds, c.costs));
        EXPECT_EQ(loop.stock[0], c.left);
        // Side 1 must never pay, not even in the row where the command names it for a tower of
        // side 0.
        EXPECT_EQ(loop.stock[1], (std::array<int, 4>{1000, 1000, 1000, 1000}));
        EXPECT_EQ(tower.repair.active, c.repairs ? 1 : 0);
        if (c.repairs) {
            EXPECT_EQ(tower.repair.amount, c.restores);
            EXPECT_EQ(tower.repair.value, c.fast);
            // The command gives seconds and the building keeps milliseconds, so 90 becomes 90000.
            // Comparing the difference leaves the start time itself out of the test.
            EXPECT_EQ(tower.repair.end - tower.repair.start, c.seconds * 1000);
        }
    }
}

// ---- workers, garrisons and transports

TEST_F(BuildingLifeTest, CarriersWorkAResourceBuildingOfTheirSideUpToEight) {
    Building& mine = place("BRGM", 10, 10);
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) {
        Unit& carrier = soldier("AABX", 0);  // carries two
        run(&net::applyCarrierEnters, datakit::unitIntoBuildingPayload(carrier.id, mine.id));
        counts.push_back(mine.garrisonCount);
        // Holds for the fifth carrier too: it is used up by entering although the count is already
        // at its limit of 8.
        EXPECT_TRUE(carrier.isDead());
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 4, 6, 8, 8}));
    // The clock does not move during the loop, so the five arrivals fall within the same second
    // and produce a single sound.
    EXPECT_EQ(std::count(loop.sounds.begin(), loop.sounds.end(), "Garrison.wav"), 1);  // once a second

    Unit& enemy = soldier("AABX", 0, 1);
    Building& theirs = place("BRGM", 20, 10, 1);
    Building& tower = place("BHTW", 30, 10);
    // One unit is enough for the next two refusals because a refused carrier stays alive. The
    // first fails on the building's side, the second because the tower is not a resource building.
    Unit& own = soldier("AABX", 0);
    run(&net::applyCarrierEnters, datakit::unitIntoBuildingPayload(enemy.id, mine.id));
    run(&net::applyCarrierEnters, datakit::unitIntoBuildingPayload(own.id, theirs.id));
    run(&net::applyCarrierEnters, datakit::unitIntoBuildingPayload(own.id, tower.id));
    EXPECT_FALSE(enemy.isDead());
    EXPECT_FALSE(own.isDead());
    EXPECT_EQ(theirs.garrisonCount, 0);
    EXPECT_EQ(tower.garrisonCount, 0);
}

TEST_F(BuildingLifeTest, AGarrisonHoldsFourUnitsAndATransportEightSizeUnits) {
    Building& tower = place("BHTW", 10, 10);
    std::vector<int> garrisoned;
    std::vector<Unit*> units;
    for (int i = 0; i < 5; ++i) {
        Unit& u = soldier("AFOO", 0);
        units.push_back(&u);
        run(&net::applyEnterGarrison, datakit::unitIntoBuildingPayload(u.id, tower.id));
        garrisoned.push_back(tower.garrisonCount);
    }
    EXPECT_EQ(garrisoned, (std::vector<int>{1, 2, 3, 4, 4}));
    // The fifth unit must be left entirely outside. Were it marked as inside without a slot in the
    // tower, nothing would ever bring it out again.
    EXPECT_EQ(units[4]->garrisoned, 0);
    EXPECT_EQ(units[4]->inside, 0);
    Unit& enemy = soldier("AFOO", 0, 1);
    // An empty building is used here, so the refusal can only be due to the side and not to a full
    // garrison.
    Building& other = place("BHTW", 20, 10);
    run(&net::applyEnterGarrison, datakit::unitIntoBuildingPayload(enemy.id, other.id));
    EXPECT_EQ(other.garrisonCount, 0);

    // Sizes 2, 2, 2 and 1 fill seven of eight; a unit of 2 does not fit, one of size 0 counts
    // as 1 and fills the transport.
    Unit& boat = soldier("AKSH", 0);
    std::vector<int> aboard;
    // The load runs 2, 4, 6, 7; the next 2 would make 9 and is refused, and the unit of size 0
    // brings it to 8. The list below counts units and not sizes, hence 1, 2, 3, 4, 4, 5.
    for (int size : {2, 2, 2, 1, 2, 0}) {
        Unit& u = sized(size);
        run(&net::applyBoardTransport, datakit::boardPayload(u.id, 0, boat.id, 0));
        aboard.push_back(boat.carriedCount);
    }
    EXPECT_EQ(aboard, (std::vector<int>{1, 2, 3, 4, 4, 5}));
    EXPECT_EQ(world::carriedLoad(boat), 8);
    // A side that is not the unit's names no unit.
    Unit& late = sized(1);
    // A second, empty transport rules out lack of room as the reason for the refusal.
    Unit& ferry = soldier("AKSH", 0);
    run(&net::applyBoardTransport, datakit::boardPayload(late.id, 1, ferry.id, 0));
    EXPECT_EQ(ferry.carriedCount, 0);
}

TEST_F(BuildingLifeTest, TheHostUnloadsEachUnitToAFreeTileNearTheLanding) {
    Unit& boat = soldier("AKSH", 0);
    Unit& a = sized(1);
    Unit& b = sized(1);
    // Boards the units directly and not by command, so the test depends on the unloading alone.
    ASSERT_TRUE(world::embark(boat, a));
    ASSERT_TRUE(world::embark(boat, b));
    // Refused: nine units, a landing off the map.
    run(&net::hostUnloadTransport, datakit::unloadRequestPayload(boat.id, 0, {a.id, b.id}, {0, 0}, 20, 20, 9));
    run(&net::hostUnloadTransport, datakit::unloadRequestPayload(boat.id, 0, {a.id, b.id}, {0, 0}, 20, 40));
    // Both requests must be refused before the first command goes out, since a partly handled
    // request would already have put a unit ashore.
    EXPECT_EQ(loop.codesSent(net::kUnloadUnitCode), 0);

    run(&net::hostUnloadTransport, datakit::unloadRequestPayload(boat.id, 0, {a.id, b.id}, {0, 0}, 20, 20));
    // One command per unit. The loopback has run both by now, which is why the boat and the units
    // can be checked straight away.
    EXPECT_EQ(loop.codesSent(net::kUnloadUnitCode), 2);
    EXPECT_EQ(boat.carriedCount, 0);
    for (Unit* u : {&a, &b}) {
        EXPECT_EQ(u->inside, 0);
        EXPECT_EQ(u->embarked, 0);
        EXPECT_LE(chebyshev(u->tileX(), u->tileY(), 20, 20), 1);
    }
}

TEST_F(BuildingLifeTest, TheHostEjectsAGarrisonThroughTheBuildingOrPlacesItWhenTheBuildingIsGone) {
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "standing");
        // Both rounds count sent commands, so the list is emptied to keep the first round's out of
        // the second.
        loop.sent.clear();
        Building& tower = place("BHTW", 10, 10);
        Unit& a = soldier("AFOO", 0);
        Unit& b = soldier("AFOO", 0);
        tower.garrisonUnit(a);
        tower.garrisonUnit(b);
        // Set to busy by hand, so that the idle state expected below must come from the handlers.
        a.lifeState = b.lifeState = world::kLifeBusy;
        // Five units do not fit the request's list.
        run(&net::hostEjectGarrison, datakit::ejectRequestPayload(tower.id, 10, 13, gone, 0, 5, {a.id, b.id}));
        EXPECT_TRUE(loop.sent.empty());

        run(&net::hostEjectGarrison, datakit::ejectRequestPayload(tower.id, 10, 13, gone, 0, 2, {a.id, b.id}));
        // The gone flag in the request picks the route: one leave command per unit through the
        // building, or one place command per unit that names no building. Exactly one of the two
        // codes may appear.
        EXPECT_EQ(loop.codesSent(net::kLeaveGarrisonCode), gone ? 0 : 2);
        EXPECT_EQ(loop.codesSent(net::kPlaceOutsideCode), gone ? 2 : 0);
        for (Unit* u : {&a, &b}) {
            EXPECT_EQ(u->inside, 0);
            EXPECT_EQ(u->garrisoned, 0);
            EXPECT_EQ(u->lifeState, world::kLifeIdle);
            EXPECT_LE(chebyshev(u->tileX(), u->tileY(), 10, 13), 1);
        }
            // In the other round the tower still stands in the world and only the request says it
            // is gone. The units are placed without going through it, so its count is not checked.
            if (!gone) {
            EXPECT_EQ(tower.garrisonCount, 0);
        }
    }
}

TEST_F(BuildingLifeTest, TheHostMovesAUnitInOrOutAndCapsACarriedCount) {
    Unit& u = soldier("AFOO", 0);
    const struct {
        const char* what;
        Bytes payload;
        int inside;
    } steps[] = {
        {"come out while outside", datakit::unitInsidePayload(u.id, 12, 12, 1), 0},
        {"go inside", datakit::unitInsidePayload(u.id, 0, 0, 0), 1},
        {"an unknown byte", datakit::unitInsidePayload(u.id, 0, 0, 2), 1},
        {"come out off the map", datakit::unitInsidePayload(u.id, 12, 400, 1), 1},
        {"come out", datakit::unitInsidePayload(u.id, 12, 12, 1), 0},
    };
    // The steps share one unit and their order matters: the unknown byte and the landing off the
    // map are tried while it is inside, where a wrongly accepted command would show as a change to
    // 0.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        run(&net::applyUnitInside, step.payload);
        EXPECT_EQ(u.inside, step.inside);
    }
    EXPECT_EQ(u.tileX(), 12);

    Unit& boat = soldier("AKSH", 0);
    boat.carriedCount = 5;
    // The cap can only lower the count, and never below zero. Starting from 5, a cap of 7 leaves
    // 5, 3 gives 3, and -4 gives 0. Each pair continues from the result of the one before.
    for (const auto& [count, left] : std::vector<std::pair<int, int>>{{7, 5}, {3, 3}, {-4, 0}}) {
        run(&net::applyUnitValueCap, datakit::carriedCapPayload(boat.id, count));
        EXPECT_EQ(boat.carriedCount, left) << count;
    }
}

TEST_F(BuildingLifeTest, EightWorkersInTheGarrisonCountStayInsideTheFourSlotsAndLoadAgain) {
    Building& mine = place("BRGM", 10, 10);
    // Four carriers of two workers each bring the count to 8, twice the number of garrison slots.
    // From here on the count must not be used as an index limit for the slots.
    for (int i = 0; i < 4; ++i) {
        Unit& carrier = soldier("AABX", 0);
        run(&net::applyCarrierEnters, datakit::unitIntoBuildingPayload(carrier.id, mine.id));
    }
    ASSERT_EQ(mine.garrisonCount, 8);
    // A unit named in the first slot leaves; only the four slots move.
    Unit& u = soldier("AFOO", 0);
    mine.garrison[0] = static_cast<int16_t>(u.id);
    // A marker value for detecting an overrun: if the removal shifted as many entries as the count
    // says, 8 and not 4, it would write into this field.
    mine.builderIdAfterLoad = 0x12345678;  // the field after the slots
    mine.ungarrisonUnit(12, 12, u);
    EXPECT_EQ(mine.garrisonCount, 7);
    EXPECT_EQ(mine.builderIdAfterLoad, 0x12345678);
    // The count is still 7 and more than an eject request can list, so no request may be sent.
    mine.sendEjectGarrison(5, 0);
    EXPECT_EQ(loop.codesSent(net::kEjectRequestCode), 0);

    world::BuildingSaveRecord record;
    // The limit for a saved count depends on the kind of building: 8 for a resource building, 4
    // for others. Each pair of rows tests the last value accepted and the first refused.
    for (const auto& [count, resource, taken] :
         std::vector<std::tuple<int, bool, bool>>{{8, true, true}, {9, true, false}, {5, false, false}, {4, false, true}}) {
        record.garrisonCount = static_cast<int16_t>(count);
        EXPECT_EQ(world::checkBuildingRecord(record, resource), taken) << count << " " << resource;
    }
}

// ---- payloads

TEST(BuildingLifeRecords, EveryPayloadTravelsByteForByteWithItsFieldsAtTheirLimits) {
    // What the handlers read, written by the codecs, by the world's senders and by the writers.
    net::UpgradeCommand upgrade{16383, 6, 0x41424344u};
    // The lowest signed 16-bit value and the highest unsigned 32-bit value show a wrong sign or
    // width in either codec.
    net::ConstructionHitPointsCommand hp{13999, 6, -32768, 0xFFFFFFFFu};
    net::StartRepairCommand repair{13999, 6, 32767, -1, 3600, {1, 2, 3, 32767}};
    net::BoardCommand board{13999, 6, 2000, 5};
    net::UnloadUnitCommand unloadOne{13999, 6, 4000, 2, 1023, 511};
    // These are the largest values of 14, 8 and 3 bits, so a field packed too narrowly would lose
    // bits. A count of 7 is more than the four ids: the codec carries it, and refusing it is left
    // to the handler.
    net::EjectRequest eject{16383, 255, 255, true, 7, 7, {-1, 13999, 0, 32767}};
    net::LeaveGarrisonCommand leave{16383, 7, 16383, 255, 0};
    net::PlaceOutsideCommand place{16383, 255, 255};
    net::UnitInsideCommand inside{13999, -1, 700, 1};
    net::CarriedCapCommand cap{13999, -7};
    world::ConstructionState state{13999, -5, 31, 65000, 0x7FFFFFFF, 1, 13999, 2};
    const int32_t unloadIds[2] = {13999, 7};
    const int16_t unloadSides[2] = {6, 0};

    // Each row pairs the bytes of the game's packer with those of the datakit writer for the same
    // values. The reads table below picks rows by position, so a row inserted in the middle shifts
    // every index after it.
    const struct {
        const char* what;
        Bytes packed;
        Bytes written;
    } cases[] = {
        {"252", bytesOf(net::packUpgrade(upgrade)), datakit::upgradePayload(16383, 6, 0x41424344u)},
        {"272", bytesOf(world::packConstructionState(state)),
         datakit::constructionStatePayload(13999, -5, 31, 65000, 0x7FFFFFFF, true, 13999, 2)},
        {"273", bytesOf(net::packConstructionHitPoints(hp)), datakit::constructionCompletePayload(13999, 6, -32768, 0xFFFFFFFFu)},
        {"274", bytesOf(net::packStartRepair(repair)), datakit::startRepairPayload(13999, 6, 32767, -1, 3600, {1, 2, 3, 32767})},
        {"276/522", bytesOf(world::packUnitIntoBuilding(16383, 16383)), datakit::unitIntoBuildingPayload(16383, 16383)},
        {"519", bytesOf(net::packBoard(board)), datakit::boardPayload(13999, 6, 2000, 5)},
        {"520", bytesOf(world::packUnloadRequest(13999, 6, unloadIds, unloadSides, 2, 255, 300)),
         datakit::unloadRequestPayload(13999, 6, {13999, 7}, {6, 0}, 255, 300)},
        {"521", bytesOf(net::packUnloadUnit(unloadOne)), datakit::unloadUnitPayload(13999, 6, 4000, 2, 1023, 511)},
        {"523", bytesOf(net::packEjectRequest(eject)), datakit::ejectRequestPayload(16383, 255, 255, true, 7, 7, {-1, 13999, 0, 32767})},
        {"524", bytesOf(net::packLeaveGarrison(leave)), datakit::leaveGarrisonPayload(16383, 7, 16383, 255, 0)},
        {"525", bytesOf(net::packPlaceOutside(place)), datakit::placeOutsidePayload(16383, 255, 255)},
        {"528", bytesOf(net::packUnitInside(inside)), datakit::unitInsidePayload(13999, -1, 700, 1)},
        {"529", bytesOf(net::packCarriedCap(cap)), datakit::carriedCapPayload(13999, -7)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.packed, c.written) << c.what;

    // Read back and written again, every field comes out as it went in; a byte short or long is
    // refused.
    const struct {
        const char* what;
        Bytes written;
        // Each entry reads a payload into its record and packs it again, which lets commands with
        // different record types share one loop.
        Bytes (*repacked)(const uint8_t*, uint32_t);
    } reads[] = {
        {"252", cases[0].written, &repacked<net::UpgradeCommand, &net::unpackUpgrade, &net::packUpgrade>},
        {"272", cases[1].written, &repacked<world::ConstructionState, &net::unpackConstructionState, &world::packConstructionState>},
        {"273", cases[2].written,
         &repacked<net::ConstructionHitPointsCommand, &net::unpackConstructionHitPoints, &net::packConstructionHitPoints>},
        {"274", cases[3].written, &repacked<net::StartRepairCommand, &net::unpackStartRepair, &net::packStartRepair>},
        {"276/522", cases[4].written, &repackedIntoBuilding},
        {"519", cases[5].written, &repacked<net::BoardCommand, &net::unpackBoard, &net::packBoard>},
        {"520", cases[6].written, &repackedUnload},
        {"521", cases[7].written, &repacked<net::UnloadUnitCommand, &net::unpackUnloadUnit, &net::packUnloadUnit>},
        {"523", cases[8].written, &repacked<net::EjectRequest, &net::unpackEjectRequest, &net::packEjectRequest>},
        {"524", cases[9].written, &repacked<net::LeaveGarrisonCommand, &net::unpackLeaveGarrison, &net::packLeaveGarrison>},
        {"525", cases[10].written, &repacked<net::PlaceOutsideCommand, &net::unpackPlaceOutside, &net::packPlaceOutside>},
        {"528", cases[11].written, &repacked<net::UnitInsideCommand, &net::unpackUnitInside, &net::packUnitInside>},
        {"529", cases[12].written, &repacked<net::CarriedCapCommand, &net::unpackCarriedCap, &net::packCarriedCap>},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.repacked(r.written.data(), static_cast<uint32_t>(r.written.size())), r.written);
        Bytes longer = r.written;
        longer.push_back(0);
        // The buffer is unchanged and only the stated length is one less, so the reader has to
        // refuse on the length it is given. Empty output stands for that refusal.
        EXPECT_TRUE(r.repacked(r.written.data(), static_cast<uint32_t>(r.written.size() - 1)).empty());
        EXPECT_TRUE(r.repacked(longer.data(), static_cast<uint32_t>(longer.size())).empty());
    }
    // The unpacked fields of the packed words.
    net::EjectRequest read;
    // A round trip cannot reveal two fields that the reader and the packer swap in the same way,
    // so the fields are also checked one by one. The payload is exactly 13 bytes, and any other
    // length would be refused.
    ASSERT_TRUE(net::unpackEjectRequest(cases[8].written.data(), 13, read));
    EXPECT_EQ(read.buildingId, 16383);
    EXPECT_EQ(read.x, 255);
    EXPECT_EQ(read.y, 255);
    EXPECT_TRUE(read.gone);
    EXPECT_EQ(read.side, 7);
    EXPECT_EQ(read.count, 7);
    net::LeaveGarrisonCommand left;
    // The same check for the leave command, whose payload is 6 bytes. Both ids and the side have
    // all their bits set, so a wrong mask or shift would give a smaller number.
    ASSERT_TRUE(net::unpackLeaveGarrison(cases[9].written.data(), 6, left));
    EXPECT_EQ(left.buildingId, 16383);
    EXPECT_EQ(left.side, 7);
    EXPECT_EQ(left.unitId, 16383);
}

}  // namespace
