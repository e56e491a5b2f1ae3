// Buildings over two machines of one game: a conversion started on the guest warns the host's
// player once, the guest's 260 and the host's 323 give the building to the guest on both
// machines, and a 260 that names an unconvertible building or comes from a machine that does not
// run the side changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "datakit/building_command_writer.h"
#include "building_rows.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/building_services.h"
#include "world/figures/figure_services.h"

namespace {

using testsupport::MachineServices;
using testsupport::WorldMachine;
using testsupport::WorldMachines;
using world::Building;

constexpr int32_t kHostKeep = 20;      // side 0, the host's, the conversion's target
constexpr int32_t kGuestKeep = 2020;   // side 1, the guest's, converting
constexpr int32_t kHostBarracks = 21;  // side 0, never convertible
constexpr int32_t kSite = 22;          // side 0, under construction

// Each machine's announcements.
class AlertServices : public MachineServices {
public:
    void announce(int event, int x, int y) override { alerts.push_back({event, x, y}); }
    struct Alert {
        int event, x, y;
    };
    std::vector<Alert> alerts;
};

// The converting keep lies outside every machine's view.
class FarViewServices : public world::BuildingServices {
public:
    bool tileInView(int, int, int) override { return false; }
};

// A map of 64 x 64 tiles for the figure map's searches.
class MapServices : public world::FigureServices {
public:
    int mapWidth() const override { return 64; }
    int mapHeight() const override { return 64; }
};

class TwoMachineBuildings : public ::testing::Test {
protected:
    TwoMachineBuildings() {
        for (const char* code : {"BKH0", "BKD0", "BHBA"}) rows_.add(code, 3, 3);
        EXPECT_TRUE(rows_.loadConfig({"BKH0", "BKD0", "BHBA"}, {"BKH0"}));
        world::setBuildingServices(&farView_);
        world::setFigureServices(&map_);
        world::BuildingStats stats;
        stats.maxHp = stats.hp = 500;
        machines.spawnBuildingEverywhere(kHostKeep, 0, rules::makeTypeCode("BKH0"), 10, 10, stats);
        machines.spawnBuildingEverywhere(kGuestKeep, 1, rules::makeTypeCode("BKD0"), 10, 25, stats);
        machines.spawnBuildingEverywhere(kHostBarracks, 0, rules::makeTypeCode("BHBA"), 16, 22, stats);
        stats.hp = 40;
        machines.spawnBuildingEverywhere(kSite, 0, rules::makeTypeCode("BHBA"), 30, 30, stats);
        for (int m = 0; m < machines.size(); ++m) machines[m].findBuilding(kSite)->underConstruction = 1;
    }
    ~TwoMachineBuildings() override {
        world::setBuildingServices(nullptr);
        world::setFigureServices(nullptr);
    }
    AlertServices& services(WorldMachine& machine) { return machines.services<AlertServices>(machine); }
    Building& building(WorldMachine& machine, int32_t id) { return *machine.findBuilding(id); }
    int sideOnBoth(int32_t id) {
        const int onHost = building(host, id).side;
        return onHost == building(guest, id).side ? onHost : -1;
    }
    // A 260 sent by a machine: the new side and the building ids.
    void sendConvert(WorldMachine& from, int side, const std::vector<int32_t>& ids, uint8_t reason = 0) {
        send(from, world::kCmdConvertAround, datakit::convertBuildingsPayload(side, ids, reason));
    }
    void send(WorldMachine& from, uint16_t code, const std::vector<uint8_t>& payload) {
        machines.asMachine(from, [&] {
            services(from).sendCommand(code, payload.data(), static_cast<uint32_t>(payload.size()), true);
        });
        machines.pumpAll();
    }

private:
    testsupport::BuildingRows rows_;
    FarViewServices farView_;
    MapServices map_;

protected:
    WorldMachines machines{2, [] { return std::make_unique<AlertServices>(); }};
    WorldMachine& host = machines.host();
    WorldMachine& guest = machines.guest();
};

TEST_F(TwoMachineBuildings, AConversionWarnsOnceAndTheHostGivesTheKeepToTheConverter) {
    bool started = false;
    machines.asMachine(guest, [&] { started = building(guest, kGuestKeep).startConversion(); });
    ASSERT_TRUE(started);
    machines.pumpAll();
    // The host's player owns the targets: one warning at the converting keep, whatever the count.
    ASSERT_EQ(services(host).alerts.size(), 1u);
    EXPECT_EQ(services(host).alerts[0].event, 28);  // no alert before
    EXPECT_EQ(services(host).alerts[0].x, 10);
    EXPECT_EQ(services(host).alerts[0].y, 25);
    EXPECT_TRUE(services(guest).alerts.empty());
    EXPECT_EQ(sideOnBoth(kHostKeep), 0);

    machines.advance(150000);
    machines.asMachine(guest, [&] { building(guest, kGuestKeep).conversionTick(machines.gameTime()); });
    machines.pumpAll();
    EXPECT_EQ(sideOnBoth(kHostKeep), 1);
    EXPECT_EQ(building(guest, kHostKeep).stats.player, 1);
    EXPECT_EQ(sideOnBoth(kHostBarracks), 0);  // in range, but no barracks is ever converted
    EXPECT_EQ(services(host).sentCount(world::kCmdSideChange), 1);
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(TwoMachineBuildings, AnUnconvertibleBuildingOrAForeignSideChangesNothing) {
    // A garrisoned keep and a barracks, named by the guest for its own side.
    for (int m = 0; m < machines.size(); ++m) {
        Building& keep = building(machines[m], kHostKeep);
        keep.garrisonCount = 1;
        keep.garrison[0] = 7;
    }
    sendConvert(guest, 1, {kHostKeep, kHostBarracks});
    EXPECT_EQ(sideOnBoth(kHostKeep), 0);
    EXPECT_EQ(sideOnBoth(kHostBarracks), 0);

    // The guest asks for the host's side, which it does not run.
    for (int m = 0; m < machines.size(); ++m) building(machines[m], kHostKeep).garrisonCount = 0;
    sendConvert(guest, 0, {kGuestKeep});
    EXPECT_EQ(sideOnBoth(kGuestKeep), 1);

    // A side leaving the game gives buildings away only by the host's word.
    sendConvert(guest, 1, {kHostKeep}, 1);
    EXPECT_EQ(sideOnBoth(kHostKeep), 0);
    EXPECT_EQ(services(host).sentCount(world::kCmdSideChange), 0);

    // The guest's own change of side is refused too: only the host sends 323.
    send(guest, world::kCmdSideChange, datakit::sideChangePayload(kHostKeep, 1));
    EXPECT_EQ(sideOnBoth(kHostKeep), 0);
    EXPECT_TRUE(machines.digestsAgree());
}

TEST_F(TwoMachineBuildings, TheHostsCompletionFinishesTheConstructionOnBoth) {
    const std::vector<uint8_t> payload = datakit::constructionCompletePayload(kSite, 0, 480);
    // From the guest it is dropped everywhere.
    send(guest, world::kCmdConstructionComplete, payload);
    EXPECT_EQ(building(host, kSite).underConstruction, 1);
    EXPECT_EQ(building(guest, kSite).underConstruction, 1);

    send(host, world::kCmdConstructionComplete, payload);
    for (int m = 0; m < machines.size(); ++m) {
        EXPECT_EQ(building(machines[m], kSite).underConstruction, 0);
        EXPECT_EQ(building(machines[m], kSite).stats.hp, 480);
    }
    EXPECT_TRUE(machines.digestsAgree());
}

// Two blows on one building within one millisecond of the host's clock (two attackers in one
// frame): the guest takes both values, in order, and has the host's hit points.
TEST_F(TwoMachineBuildings, TwoBlowsInOneMillisecondReachTheGuestBoth) {
    machines.asMachine(host, [&] {
        Building& keep = building(host, kHostKeep);
        keep.setBuildingHitPoints(480, nullptr, 0);
        keep.setBuildingHitPoints(455, nullptr, 0);
    });
    machines.pumpAll();
    EXPECT_EQ(building(guest, kHostKeep).stats.hp, 455);
    // The next millisecond's blow is taken too.
    machines.advance(1);
    machines.asMachine(host, [&] { building(host, kHostKeep).setBuildingHitPoints(440, nullptr, 0); });
    machines.pumpAll();
    EXPECT_EQ(building(host, kHostKeep).stats.hp, 440);
    EXPECT_EQ(building(guest, kHostKeep).stats.hp, 440);
    EXPECT_TRUE(machines.digestsAgree());
}

}  // namespace
