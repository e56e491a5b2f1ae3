// The building life, transport and garrison commands between two machines of one game (the
// host plays side 0, the guest side 1): who may send each command, and a garrisoned building
// destroyed on the host that places its units near the ruin on both machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "datakit/building_life_command_writer.h"
#include "game/game_rules_state.h"
#include "net/building_life_records.h"
#include "net/repair_prices.h"
#include "rules/type_records.h"
#include "support/world_machines.h"
#include "world/ascii_map.h"
#include "world/building.h"
#include "world/building_rows.h"
#include "world/unit.h"
#include "world/unit_order_helpers.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::WorldMachine;
using testsupport::WorldMachines;
using world::Building;
using world::Unit;

// Buildings: a tower (holds two) and a mine of each side.
constexpr int32_t kHostTower = 20, kGuestTower = 2020, kHostMine = 21, kGuestMine = 2021;
// Units: a free soldier, a carrier, a boat with a passenger and a tower guard of each side.
constexpr int32_t kHostUnit = 10, kGuestUnit = 2010;
// Each guest id is the matching host id plus 2000 (12 and 2012). The stage spawns units, loads the
// boats and garrisons the towers from the host ids and that step, so a new pair has to keep it.
constexpr int32_t kHostCarrier = 12, kGuestCarrier = 2012;
constexpr int32_t kHostBoat = 11, kGuestBoat = 2011, kHostPassenger = 13, kGuestPassenger = 2013;
constexpr int32_t kHostGuard = 14, kGuestGuard = 2014;

rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }
// Takes the larger of the two axis distances, so a diagonal step counts as one: from (10, 13) to
// (12, 12) the result is 2, not 3.
int chebyshev(int x0, int y0, int x1, int y1) { return std::max(std::abs(x1 - x0), std::abs(y1 - y0)); }

// Both machines with the same buildings and units.
struct MachineStage {
    // Builds the world in order of need: type rows and grids first, then buildings and units, and
    // last the boarding and garrisoning, which look up what was spawned before.
    MachineStage() {
        // BHT2 gets a row although no building starts as one, because the 252 cases upgrade a
        // tower to it.
        for (const char* c : {"BHTW", "BRGM", "BHT2"}) rows_.add(c, 2, 2);
        EXPECT_TRUE(rows_.loadConfig({"BHTW", "BRGM", "BHT2"}, {"BHTW", "BHT2"}));
        // Both worlds get their grid from the one map, so a tile means the same place on either
        // machine.
        for (int m = 0; m < machines.size(); ++m)
            EXPECT_TRUE(machines[m].world.grid().createMovementGrid(&map_, map_.mapWidth(), map_.mapHeight()));
        // Buildings start damaged, with 300 of 500 points. The missing 200 are what the repair
        // cases restore and pay for.
        world::BuildingStats stats;
        stats.maxHp = 500;
        stats.hp = 300;
        machines.spawnBuildingEverywhere(kHostTower, 0, code("BHTW"), 10, 10, stats);
        machines.spawnBuildingEverywhere(kGuestTower, 1, code("BHTW"), 30, 10, stats);
        machines.spawnBuildingEverywhere(kHostMine, 0, code("BRGM"), 10, 20, stats);
        machines.spawnBuildingEverywhere(kGuestMine, 1, code("BRGM"), 30, 20, stats);
        const world::UnitStats unitStats;
        // Side 0 gives ids from 10 at column 14, side 1 gives ids from 2010 at column 34. The rows
        // are the same for both sides, so the two groups mirror each other.
        for (int16_t side : {0, 1}) {
            const int32_t base = side * 2000;
            const int x = 14 + 20 * side;
            machines.spawnEverywhere(base + kHostUnit, side, x, 14, unitStats, code("AFOO"));
            machines.spawnEverywhere(base + kHostCarrier, side, x, 16, unitStats, code("AABX"));
            machines.spawnEverywhere(base + kHostBoat, side, x, 18, unitStats, code("AKSH"));
            machines.spawnEverywhere(base + kHostPassenger, side, x, 19, unitStats, code("AFOO"));
            machines.spawnEverywhere(base + kHostGuard, side, x, 12, unitStats, code("AFOO"));
        }
        // Boarding and garrisoning are done directly, without a command, so they have to be
        // repeated on both machines with that machine's own objects. Afterwards each boat carries
        // one passenger and each tower holds one guard, which leaves room for the second soldier
        // that some cases send in.
        for (int m = 0; m < machines.size(); ++m) {
            WorldMachine& machine = machines[m];
            machines.asMachine(machine, [&] {
                for (int32_t base : {0, 2000}) {
                    world::embark(*machine.findUnit(base + kHostBoat), *machine.findUnit(base + kHostPassenger));
                    machine.findBuilding(base + kHostTower)->garrisonUnit(*machine.findUnit(base + kHostGuard));
                }
            });
        }
    }

    // Sends a command from a machine (run there at once) and delivers it everywhere.
    void send(WorldMachine& from, uint16_t code, const Bytes& payload) {
        // The command is sent as the given machine, because the sender decides whether it may be
        // taken. The last argument has it run there too, so a refusal has to hold on the sending
        // machine as well as on the receiving one.
        machines.asMachine(from, [&] {
            machines.services(from).sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
        });
        // Until the machines are pumped the other one has not run the command, so checks made
        // before this would compare two different states.
        machines.pumpAll();
    }

    // Members are built in this order and destroyed in reverse. The map has to outlive the
    // machines, whose grids were made from its address, and the two references below need the
    // machines to exist already.
    testsupport::BuildingRows rows_;
    testsupport::AsciiMap map_ = testsupport::AsciiMap::filled(48, 32);
    WorldMachines machines{2};
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
};

// Gets a stage of its own for each test through the base class. The sender table further down is a
// plain test instead, since it needs a new stage for each case.
class BuildingLifeMachines : public ::testing::Test, public MachineStage {};

// What a case looks at on one machine.
using Seen = std::function<bool(WorldMachine&)>;

// The id and the test are captured by value, so the check can be stored in a table and run later.
// The unit is looked up on the machine passed in, which lets one check serve both machines; the id
// must exist there, as the result is dereferenced at once.
Seen unitIs(int32_t id, std::function<bool(const Unit&)> test) {
    return [id, test](WorldMachine& m) { return test(*m.findUnit(id)); };
}
// Works like unitIs with a building id, and has the same need for the building to exist on the
// machine.
Seen buildingIs(int32_t id, std::function<bool(const Building&)> test) {
    return [id, test](WorldMachine& m) { return test(*m.findBuilding(id)); };
}

}  // namespace

// Each case sends one command to a fresh stage and then asks both machines the same question. The
// pairs show the rule: requests such as 520 and 523 are taken from a guest for its own side, while
// the resulting steps 519, 521, 524, 525, 528 and 529 are refused from a guest even for its own
// units and taken from the host.
TEST(BuildingLifeSenders, EachCommandIsTakenOnlyFromTheMachinesThatMaySendIt) {
    // Shared by the first two cases, which expect the same upgrade whether the owner or the host
    // sent it.
    const Seen upgraded = [](WorldMachine& m) { return m.findBuilding(kGuestTower)->figure->code == code("BHT2"); };
    // A case that expects a refusal needs a check that is false on the untouched stage. For
    // example, the soldier starts outside, so "garrisoned" stays false when 522 is refused, and
    // the guard starts inside, so "not garrisoned" stays false when 523 is.
    const struct {
        // Starts with the number of the command and is added to the message of a failing check.
        const char* what;
        // False means that the host sends the command, also where it concerns the guest's units or
        // buildings.
        bool fromGuest;
        uint16_t code;
        Bytes payload;
        Seen seen;
        // The answer expected from the check on both machines after delivery; a command taken on
        // one and refused on the other fails the case.
        bool taken;
    } cases[] = {
        {"252 the guest's own building", true, net::kBuildingUpgradeCode,
         datakit::upgradePayload(kGuestTower, 1, code("BHT2")), upgraded, true},
        {"252 the guest's building, relayed by the host", false, net::kBuildingUpgradeCode,
         datakit::upgradePayload(kGuestTower, 1, code("BHT2")), upgraded, true},
        {"252 the host's building from the guest", true, net::kBuildingUpgradeCode,
         datakit::upgradePayload(kHostTower, 0, code("BHT2")),
         buildingIs(kHostTower, [](const Building& b) { return b.figure->code == code("BHT2"); }), false},
        {"272 the guest's builder into its own site", true, net::kConstructionStateCode,
         datakit::constructionStatePayload(kGuestTower, 100, 0, 1000, 2000, false, kGuestUnit, 0),
         buildingIs(kGuestTower, [](const Building& b) { return b.builder != nullptr; }), true},
        {"272 the guest's builder into the host's site", true, net::kConstructionStateCode,
         datakit::constructionStatePayload(kHostTower, 100, 0, 1000, 2000, false, kGuestUnit, 0),
         buildingIs(kHostTower, [](const Building& b) { return b.builder != nullptr; }), false},
        {"274 the guest repairs its own building", true, net::kStartRepairCode,
         datakit::startRepairPayload(kGuestTower, 1, 0, 200, 90, {}),
         buildingIs(kGuestTower, [](const Building& b) { return b.repair.active != 0; }), true},
        {"274 the guest repairs the host's building", true, net::kStartRepairCode,
         datakit::startRepairPayload(kHostTower, 0, 0, 200, 90, {}),
         buildingIs(kHostTower, [](const Building& b) { return b.repair.active != 0; }), false},
        {"276 the guest's carrier into its mine", true, net::kCarrierEntersCode,
         datakit::unitIntoBuildingPayload(kGuestCarrier, kGuestMine),
         buildingIs(kGuestMine, [](const Building& b) { return b.garrisonCount == 2; }), true},
        {"276 the host's carrier from the guest", true, net::kCarrierEntersCode,
         datakit::unitIntoBuildingPayload(kHostCarrier, kHostMine),
         buildingIs(kHostMine, [](const Building& b) { return b.garrisonCount == 2; }), false},
        {"522 the guest's soldier into its tower", true, net::kEnterGarrisonCode,
         datakit::unitIntoBuildingPayload(kGuestUnit, kGuestTower),
         unitIs(kGuestUnit, [](const Unit& u) { return u.garrisoned != 0; }), true},
        {"522 the host's soldier from the guest", true, net::kEnterGarrisonCode,
         datakit::unitIntoBuildingPayload(kHostUnit, kHostTower),
         unitIs(kHostUnit, [](const Unit& u) { return u.garrisoned != 0; }), false},
        {"522 the guest's soldier into the host's tower", true, net::kEnterGarrisonCode,
         datakit::unitIntoBuildingPayload(kGuestUnit, kHostTower),
         unitIs(kGuestUnit, [](const Unit& u) { return u.garrisoned != 0; }), false},
        {"519 from the guest", true, net::kBoardTransportCode, datakit::boardPayload(kGuestUnit, 1, kGuestBoat, 1),
         unitIs(kGuestUnit, [](const Unit& u) { return u.embarked != 0; }), false},
        {"519 from the host", false, net::kBoardTransportCode, datakit::boardPayload(kGuestUnit, 1, kGuestBoat, 1),
         unitIs(kGuestUnit, [](const Unit& u) { return u.embarked != 0; }), true},
        {"520 the guest unloads its boat", true, net::kUnloadRequestCode,
         datakit::unloadRequestPayload(kGuestBoat, 1, {kGuestPassenger}, {1}, 40, 12),
         unitIs(kGuestPassenger, [](const Unit& u) { return u.embarked == 0; }), true},
        {"520 the guest unloads the host's boat", true, net::kUnloadRequestCode,
         datakit::unloadRequestPayload(kHostBoat, 0, {kHostPassenger}, {0}, 20, 12),
         unitIs(kHostPassenger, [](const Unit& u) { return u.embarked == 0; }), false},
        {"521 from the guest", true, net::kUnloadUnitCode,
         datakit::unloadUnitPayload(kGuestBoat, 1, kGuestPassenger, 1, 40, 12),
         unitIs(kGuestPassenger, [](const Unit& u) { return u.embarked == 0; }), false},
        {"521 from the host", false, net::kUnloadUnitCode,
         datakit::unloadUnitPayload(kGuestBoat, 1, kGuestPassenger, 1, 40, 12),
         unitIs(kGuestPassenger, [](const Unit& u) { return u.embarked == 0; }), true},
        {"523 the guest ejects its own guard", true, net::kEjectRequestCode,
         datakit::ejectRequestPayload(kGuestTower, 30, 13, false, 1, 1, {kGuestGuard}),
         unitIs(kGuestGuard, [](const Unit& u) { return u.garrisoned == 0; }), true},
        {"523 the guest ejects the host's guard", true, net::kEjectRequestCode,
         datakit::ejectRequestPayload(kHostTower, 10, 13, false, 0, 1, {kHostGuard}),
         unitIs(kHostGuard, [](const Unit& u) { return u.garrisoned == 0; }), false},
        {"523 the guest tells of a building gone", true, net::kEjectRequestCode,
         datakit::ejectRequestPayload(kGuestTower, 30, 13, true, 1, 1, {kGuestGuard}),
         unitIs(kGuestGuard, [](const Unit& u) { return u.inside == 0; }), false},
        {"524 from the guest", true, net::kLeaveGarrisonCode, datakit::leaveGarrisonPayload(kGuestTower, 1, kGuestGuard, 30, 13),
         unitIs(kGuestGuard, [](const Unit& u) { return u.garrisoned == 0; }), false},
        {"524 from the host", false, net::kLeaveGarrisonCode, datakit::leaveGarrisonPayload(kGuestTower, 1, kGuestGuard, 30, 13),
         unitIs(kGuestGuard, [](const Unit& u) { return u.garrisoned == 0; }), true},
        {"525 from the guest", true, net::kPlaceOutsideCode, datakit::placeOutsidePayload(kGuestGuard, 30, 13),
         unitIs(kGuestGuard, [](const Unit& u) { return u.inside == 0; }), false},
        {"525 from the host", false, net::kPlaceOutsideCode, datakit::placeOutsidePayload(kGuestGuard, 30, 13),
         unitIs(kGuestGuard, [](const Unit& u) { return u.inside == 0; }), true},
        {"528 from the guest", true, net::kUnitInsideCode, datakit::unitInsidePayload(kGuestUnit, 0, 0, 0),
         unitIs(kGuestUnit, [](const Unit& u) { return u.inside != 0; }), false},
        {"528 from the host", false, net::kUnitInsideCode, datakit::unitInsidePayload(kGuestUnit, 0, 0, 0),
         unitIs(kGuestUnit, [](const Unit& u) { return u.inside != 0; }), true},
        {"529 from the guest", true, net::kCarriedCapCode, datakit::carriedCapPayload(kGuestBoat, 0),
         unitIs(kGuestBoat, [](const Unit& u) { return u.carriedCount == 0; }), false},
        {"529 from the host", false, net::kCarriedCapCode, datakit::carriedCapPayload(kGuestBoat, 0),
         unitIs(kGuestBoat, [](const Unit& u) { return u.carriedCount == 0; }), true},
    };
    // The stage is built inside the loop because the cases reuse the same soldier, guard, boat and
    // towers. With a shared stage, a soldier garrisoned by one case would already be inside when a
    // later case expects a refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MachineStage stage;
        stage.send(c.fromGuest ? stage.guest : stage.host, c.code, c.payload);
        for (int m = 0; m < stage.machines.size(); ++m) EXPECT_EQ(c.seen(stage.machines[m]), c.taken) << stage.machines[m].name;
    }
}

// Sends the same repair twice, first without a price and then with the price the game works out,
// and compares stock and repair state on both machines after each.
TEST_F(BuildingLifeMachines, ARepairCostsTheSameEverywhereAndOneForNothingChangesNothing) {
    rules::BuildingType* type = rules::findBuildingType(code("BHTW"));
    ASSERT_NE(type, nullptr);
    type->cost[0] = 300;  // the guest's tower at 300 of 500: 60 for a normal repair
    // From here the stock is written and read as a particular machine, so a charge missed or made
    // twice on one of them shows up in its own figure.
    machines.separateGameValues();
    for (int m = 0; m < machines.size(); ++m) machines.asMachine(machines[m], [] { game::playerResources(1)[0] = 1000; });
    // Reads the values as the machine in question, since playerResources takes a side but no
    // machine. The results go out through references because they are gathered inside the
    // callback.
    const auto seen = [&](int m, int16_t& stock, bool& repairing, int16_t& restores) {
        machines.asMachine(machines[m], [&] {
            stock = game::playerResources(1)[0];
            const Building& tower = *machines[m].findBuilding(kGuestTower);
            repairing = tower.repair.active != 0;
            restores = tower.repair.amount;
        });
    };

    // This payload has an empty price list. The sender table expects the same bytes to start a
    // repair, but there this test has not given the tower type a cost; here the tower costs
    // something, so the command must be refused.
    send(guest, net::kStartRepairCode, datakit::startRepairPayload(kGuestTower, 1, 0, 200, 90, {}));
    for (int m = 0; m < machines.size(); ++m) {
        SCOPED_TRACE(machines[m].name);
        int16_t stock = 0, restores = 0;
        // Starts as the opposite of the expected answer, so the check cannot pass merely because
        // the value was left unset.
        bool repairing = true;
        seen(m, stock, repairing, restores);
        EXPECT_EQ(stock, 1000);
        EXPECT_FALSE(repairing);
    }

    Bytes payload;
    // The price is worked out by the game's own code from the guest's tower. The bytes are copied
    // to the outer payload because the packed command ends with the callback.
    machines.asMachine(guest, [&] {
        const auto bytes = net::packStartRepair(net::makeRepairCommand(*guest.findBuilding(kGuestTower), 1, false));
        payload.assign(bytes.begin(), bytes.end());
    });
    send(guest, net::kStartRepairCode, payload);
    for (int m = 0; m < machines.size(); ++m) {
        SCOPED_TRACE(machines[m].name);
        int16_t stock = 0, restores = 0;
        bool repairing = false;
        seen(m, stock, repairing, restores);
        // The missing 200 of 500 points are two fifths of the tower, or 120 of its cost of 300.
        // The price is half of that, 60, and 1000 less 60 leaves 940.
        EXPECT_EQ(stock, 940);
        EXPECT_TRUE(repairing);
        // Full strength of 500 less the current 300.
        EXPECT_EQ(restores, 200);
    }
    // The type record comes from the rules table and is not a member of the stage, so the cost is
    // put back by hand. The checks above are EXPECTs, which carry on after a failure, so this line
    // is still reached.
    type->cost[0] = 0;
}

TEST_F(BuildingLifeMachines, ADestroyedGarrisonIsPlacedNearTheRuinAndStandsIdleOnEveryMachine) {
    // The second soldier joins the guard directly on the host, and the next step repeats it on the
    // guest. Both machines must agree on the garrison before the tower falls.
    machines.asMachine(host, [&] {
        Unit& second = *host.findUnit(kHostUnit);
        host.findBuilding(kHostTower)->garrisonUnit(second);
    });
    machines.asMachine(guest, [&] { guest.findBuilding(kHostTower)->garrisonUnit(*guest.findUnit(kHostUnit)); });
    // Both units must be inside and busy at the start. Busy is set by hand so that the idle state
    // checked later has to come from being placed outside.
    for (int32_t id : {kHostGuard, kHostUnit}) {
        for (int m = 0; m < machines.size(); ++m) {
            ASSERT_EQ(machines[m].findUnit(id)->garrisoned, 1);
            machines[m].findUnit(id)->lifeState = world::kLifeBusy;
        }
    }
    // Only the host destroys its tower. The guest's soldiers are moved by what the host sends, not
    // by a second destruction run there.
    machines.asMachine(host, [&] { host.findBuilding(kHostTower)->destroyBuilding(nullptr, false, -1); });
    machines.pumpAll();
    // One 525 for each of the two soldiers, sent by the host alone. If the guest also sent some,
    // it would be choosing places by itself.
    EXPECT_EQ(machines.services(host).sentCount(net::kPlaceOutsideCode), 2);
    EXPECT_EQ(machines.services(guest).sentCount(net::kPlaceOutsideCode), 0);
    for (int m = 0; m < machines.size(); ++m) {
        for (int32_t id : {kHostGuard, kHostUnit}) {
            SCOPED_TRACE(machines[m].name + " unit " + std::to_string(id));
            const Unit& u = *machines[m].findUnit(id);
            // Being inside and being garrisoned are separate fields, and leaving the ruin has to
            // clear both.
            EXPECT_EQ(u.inside, 0);
            EXPECT_EQ(u.garrisoned, 0);
            EXPECT_EQ(u.lifeState, world::kLifeIdle);
            // The tower was spawned at (10, 10). A distance of 2 from (10, 13) allows columns 8 to
            // 12 and rows 11 to 15.
            EXPECT_LE(chebyshev(u.tileX(), u.tileY(), 10, 13), 2);
        }
    }
    // Both machines placed each unit on the same tile.
    for (int32_t id : {kHostGuard, kHostUnit}) {
        // The distance check alone would pass with the unit on different tiles of that square, so
        // the positions are also compared between the machines.
        EXPECT_EQ(host.findUnit(id)->tileX(), guest.findUnit(id)->tileX());
        EXPECT_EQ(host.findUnit(id)->tileY(), guest.findUnit(id)->tileY());
    }
}
