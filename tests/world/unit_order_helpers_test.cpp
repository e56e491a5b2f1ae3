#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "audio/announcer.h"
#include "datakit/cfg_table_writer.h"
#include "game/game_rules_state.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "support/temp_folder.h"
#include "unit_test_support.h"
#include "world/building.h"
#include "world/figures/figure_map.h"
#include "world/unit_order_helpers.h"

namespace {

using namespace world;
using Bytes = std::vector<uint8_t>;
using testsupport::queueTiles;
using testsupport::queueTypes;

// Records requests to the host apart from the commands to everyone.
class HostRecordingServices : public testsupport::FakeUnitServices {
public:
    void sendCommandToHost(uint16_t code, const uint8_t* payload, uint32_t length) override {
        toHost.push_back({code, Bytes(payload, payload + length)});
    }
    Bytes lastSent(uint16_t code) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == code) return it->second;
        return {};
    }
    std::vector<std::pair<uint16_t, Bytes>> toHost;
};

class OrderHelperTest : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        setUnitServices(&svc);
        // A tower with room for a garrison, a barracks that takes a rally point without one, a
        // mine for carriers; men build the barracks and the tower.
        datakit::BuildingCfgRow tower, barracks, mine;
        tower.code = "BHTW";
        tower.races = barracks.races = mine.races = "H" + std::string(19, '-');
        tower.garrison = '2';
        barracks.code = "BHBA";
        barracks.rallyPoint = barracks.races;
        mine.code = "BRGM";
        const std::string cfg = datakit::cfgFileContent(
            {{"[BUILDINGS]", {datakit::buildingCfgRow(tower), datakit::buildingCfgRow(barracks), datakit::buildingCfgRow(mine)}},
             {"[HEADINGS]", {"    Main"}},
             {"[LIST]", {" BHTW"}},
             {"[RULES]", {}},
             {"[PRODUCTION]", {}},
             {"[CONSTRUCTION]", {datakit::constructionCfgRow('H', '0', {"1-BHBA", "1-BHTW"})}},
             {"[DEPENDENCIES]", {}}});
        auto file = platform::Stream::open(folder_.write("Building.cfg", cfg), "r");
        ASSERT_TRUE(rules::readBuildingTable(file.get()));
        savedRace_ = game::playerRace(0);
        game::playerRace(0) = 0;
        std::copy_n(game::playerResources(0), 4, savedStock_);
        std::fill_n(game::playerResources(0), 4, int16_t{500});
        audio::announcementsMade().clear();
    }
    void TearDown() override {
        game::playerRace(0) = savedRace_;
        std::copy_n(savedStock_, 4, game::playerResources(0));
        rules::freeBuildingTables();
        UnitTest::TearDown();
    }

    // A unit with a chosen id.
    Unit& unitWithId(const rules::ArmyType& type, int x, int y, int32_t id, int16_t side = 0) {
        Unit* u = unit(side, id);
        EXPECT_NE(u, nullptr);
        u->figure->code = type.code;
        u->figure->tileX = static_cast<int16_t>(x);
        u->figure->tileY = static_cast<int16_t>(y);
        UnitStats stats;
        stats.maxHitPoints = stats.hitPoints = 100;
        stats.damage = stats.speed = 5;
        u->initStats(stats, 0, 0);
        u->joinSideList();
        figures_.push_back(std::make_unique<testsupport::FakeUnitFigure>(*u));
        return *u;
    }
    const rules::ArmyType& worker() {
        const rules::ArmyType& row = striker("AHWK");
        const_cast<rules::ArmyType&>(row).innate[0].kind = 50;
        const_cast<rules::ArmyType&>(row).innate[0].strength = 10;
        return row;
    }
    // A building of a code whose cells cover w x h tiles from its tile.
    Building& site(const char* code, int x, int y, int w = 1, int h = 1, int16_t side = 0, int32_t id = -1) {
        Building* b = building(side, id);
        EXPECT_NE(b, nullptr);
        b->figure->code = rules::makeTypeCode(code);
        b->figure->tileX = static_cast<int16_t>(x);
        b->figure->tileY = static_cast<int16_t>(y);
        for (int cy = y; cy < y + h; ++cy)
            for (int cx = x; cx < x + w; ++cx) grid().markBuildingCell(*b, cx, cy);
        return *b;
    }
    OrderRequest on(const GameObject& target, int mode = kModeReplace) {
        OrderRequest r;
        r.targetId = target.id;
        r.targetSide = target.side;
        r.mode = mode;
        return r;
    }

    HostRecordingServices svc;
    testsupport::TempFolder folder_;
    int16_t savedRace_ = 0;
    int16_t savedStock_[4] = {};
};

// The helpers' modes are 1 append and 2 front; the queue ends up in that order.
TEST_F(OrderHelperTest, ModesReplaceAppendAndPutInFront) {
    openMap(30, 30);
    struct Case {
        int mode;
        std::vector<int16_t> types;
        std::vector<std::pair<int, int>> tiles;
    } cases[] = {
        {kModeReplace, {kOrderMove, kOrderService}, {{11, 10}, {10, 10}}},
        {kModeAppend, {kOrderMove, kOrderMove, kOrderService}, {{20, 20}, {11, 10}, {10, 10}}},
        {kModeFront, {kOrderMove, kOrderService, kOrderMove}, {{11, 10}, {10, 10}, {20, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Building& target = site("BHTW", 10, 10);
        Unit& u = placeUnit(worker(), 3, 3);
        u.orderMoveTo(20, 20, -1, 1, false, kPlaceReplace);
        ASSERT_TRUE(orderActOn(u, on(target, c.mode)));
        EXPECT_EQ(queueTypes(u), c.types);
        EXPECT_EQ(queueTiles(u), c.tiles);
    }
}

// A builder standing on the site steps off it first: one tile down, or up at the bottom edge.
TEST_F(OrderHelperTest, BuildOrderMovesOffTheSite) {
    openMap(30, 30);
    buildingType("BHBA", 3, 3);
    struct Case {
        int ux, uy, x, y;
        std::pair<int, int> move;
    } cases[] = {{5, 5, 5, 5, {5, 6}}, {5, 29, 5, 29, {5, 28}}, {3, 3, 8, 8, {8, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uy);
        Unit& u = placeUnit(worker(), c.ux, c.uy);
        u.lifeState = kLifeBusy;  // still playing its last action: the queue is not run yet
        ASSERT_TRUE(orderBuild(u, rules::makeTypeCode("BHBA"), c.x, c.y, kModeReplace));
        ASSERT_EQ(queueTypes(u), (std::vector<int16_t>{kOrderMove, kOrderBuild}));
        EXPECT_EQ(queueTiles(u), (std::vector<std::pair<int, int>>{c.move, {c.x, c.y}}));
        EXPECT_EQ(u.orders.tail()->order.targetId, static_cast<int32_t>(rules::makeTypeCode("BHBA")));
        if (c.y + 1 < 29) {
            EXPECT_EQ(grid().cellAt(c.x, c.y + 1, 0)->reserved, 1);
        }
    }
}

// A site that does not fit is refused for computer players only.
TEST_F(OrderHelperTest, BuildOnABlockedSiteRefusedForComputerSidesOnly) {
    openMap(30, 30);
    buildingType("BHBA", 3, 3);
    site("BHTW", 10, 10);
    for (bool computer : {false, true}) {
        SCOPED_TRACE(computer);
        if (computer) svc.computer[0] = true;
        Unit& u = placeUnit(worker(), 3, 3);
        EXPECT_EQ(orderBuild(u, rules::makeTypeCode("BHBA"), 10, 10, kModeReplace), !computer);
        EXPECT_EQ(u.orders.empty(), computer);
    }
}

// The build action asks the host for the construction: cost, time and builder on the wire.
TEST_F(OrderHelperTest, BuildActionSendsStartConstruction) {
    openMap(30, 30);
    rules::BuildingType& type = buildingType("BHBA", 3, 3);
    type.cost[0] = 100;
    type.cost[2] = 50;
    type.buildTime = 60;
    Unit& u = unitWithId(worker(), 10, 9, 0x155);
    ASSERT_TRUE(orderBuild(u, type.code, 10, 10, kModeReplace));
    for (int i = 0; i < 5 && svc.toHost.empty(); ++i) body(u).finish();
    ASSERT_EQ(svc.toHost.size(), 1u);
    EXPECT_EQ(svc.toHost[0].first, kStartConstructionCode);
    EXPECT_EQ(svc.toHost[0].second, (Bytes{0xFF, 0xFF, 'B', 'H', 'B', 'A', 100, 0, 0, 0, 50, 0, 0, 0, 0x60, 0xEA, 0, 0,
                                           0, 0, 0x55, 0x01, 10, 10, 0}));
}

// A build order is done once a figure of its building stands in its footprint's middle row at
// the site's column; a site whose middle row lies above the map counts as done.
TEST_F(OrderHelperTest, BuildOrderDoneWhenTheBuildingStands) {
    openMap(30, 30);
    buildingType("BHBA", 3, 3);
    FigureMap map;
    map.initFigureMap(30);
    setFigureMap(&map);
    struct Case {
        const char* code;
        int fx, fy, siteY;
        bool done;
    } cases[] = {{"BHBA", 10, 9, 10, true}, {"BHBA", 10, 10, 10, false}, {"BHTW", 10, 9, 10, false},
                 {"BHBA", 11, 9, 10, false}, {"BHBA", 20, 20, 0, true}};
    Unit& u = placeUnit(worker(), 3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx * 100 + c.fy);
        Building& b = site(c.code, c.fx, c.fy);
        map.insertFigureInRow(b.figure);
        Order order;
        order.type = kOrderBuild;
        order.targetId = static_cast<int32_t>(rules::makeTypeCode("BHBA"));
        order.x = 10;
        order.y = static_cast<int16_t>(c.siteY);
        EXPECT_EQ(u.isOrderDone(order), c.done);
        map.removeFigureFromRow(b.figure);
    }
    setFigureMap(nullptr);
}

// What keeps a building from being placed: not in the builder's lists, not a builder, short of a
// resource (announced per resource), no room on the site.
TEST_F(OrderHelperTest, PlaceBuildingRefusals) {
    openMap(30, 30);
    rules::BuildingType& barracks = buildingType("BHBA", 3, 3);
    barracks.cost[2] = 50;
    buildingType("BHXX", 1, 1);
    struct Case {
        const char* name;
        const char* code;
        bool builder;
        int shortOf;  // -1 none
        bool blocked;
        int announced;  // -1 none
    } cases[] = {
        {"not in the lists", "BHXX", true, -1, false, -1},
        {"no builder", "BHBA", false, -1, false, -1},
        {"short of resource 2", "BHBA", true, 2, false, 17},
        {"site taken", "BHBA", true, -1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio::announcementsMade().clear();
        std::fill_n(game::playerResources(0), 4, int16_t{500});
        if (c.shortOf >= 0) game::playerResources(0)[c.shortOf] = 49;
        if (c.blocked) site("BHTW", 20, 21);
        Unit& u = placeUnit(c.builder ? worker() : striker("AHFM"), 5, 5);
        EXPECT_FALSE(placeBuilding(u, rules::makeTypeCode(c.code), 20, 20));
        EXPECT_TRUE(svc.toHost.empty());
        EXPECT_EQ(audio::announcementsMade(), c.announced < 0 ? std::vector<int>{} : std::vector<int>{c.announced});
    }
}

// Carrier load: eight size units, each unit counting at least one; lost passengers free room.
TEST_F(OrderHelperTest, EmbarkCountsSizesUpToEight) {
    openMap(30, 30);
    struct Case {
        std::vector<int16_t> aboard;
        int16_t size;
        bool gone;  // the first passenger has left the world
        bool accepted;
    } cases[] = {
        {{2, 2, 2}, 3, false, false},
        {{2, 2, 2}, 2, false, true},
        {{0, 1, 1, 1, 1, 1, 1, 1}, 1, false, false},
        {{4, 4}, 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size * 10 + c.accepted);
        Unit& carrier = placeUnit(striker("AHSH"), 10, 10);
        for (int16_t s : c.aboard) {
            Unit& p = placeUnit(striker("AHFM"), 11, 10);
            p.size = s;
            ASSERT_TRUE(embark(carrier, p));
        }
        if (c.gone) registry().clearIdObject(carrier.carriedIds[0]);
        Unit& u = placeUnit(striker("AHFM"), 12, 10);
        u.size = c.size;
        u.orderMoveTo(20, 20, -1, 1, false, kPlaceReplace);
        EXPECT_EQ(embark(carrier, u), c.accepted);
        EXPECT_EQ(u.inside != 0, c.accepted);
        EXPECT_EQ(u.orders.empty(), c.accepted);
        EXPECT_EQ(carrier.carriedIds[carrier.carriedCount - 1] == u.id, c.accepted);
    }
}

// Unloading needs a free tile within 6 tiles of the carrier (10 for computer sides); the local
// player is told when it is too far.
TEST_F(OrderHelperTest, UnloadNeedsAFreeTileWithinReach) {
    struct Case {
        bool computer;
        int walled;  // building cells on every tile this near the carrier
        bool sent;
    } cases[] = {{false, 5, true}, {true, 5, true}, {false, 6, false}};  // the wall only grows
    openMap(40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walled * 10 + c.computer);
        svc.computer.clear();
        if (c.computer) svc.computer[0] = true;
        svc.sent.clear();
        svc.messages.clear();
        Unit& carrier = placeUnit(striker("AHSH"), 20, 20);
        Unit& p = placeUnit(striker("AHFM"), 21, 20);
        ASSERT_TRUE(embark(carrier, p));
        Building* wall = building(1);
        for (int y = 20 - c.walled; y <= 20 + c.walled; ++y)
            for (int x = 20 - c.walled; x <= 20 + c.walled; ++x) grid().markBuildingCell(*wall, x, y);
        EXPECT_EQ(unload(carrier, 0, -1), c.sent);
        EXPECT_EQ(svc.codesSent(kUnloadRequestCode), c.sent ? 1 : 0);
        EXPECT_EQ(svc.messages, c.sent ? std::vector<int>{} : std::vector<int>{kUnloadTooFarText});
    }
}

// The unload request names the carrier, the units (all, or the chosen one) and the landing tile;
// with orders queued, mode 1 waits for them with an unload order.
TEST_F(OrderHelperTest, UnloadRequestBytes) {
    openMap(30, 30);
    Unit& carrier = unitWithId(striker("AHSH"), 7, 9, 0x0203);
    Unit& a = unitWithId(striker("AHFM"), 8, 9, 0x0110);
    Unit& b = unitWithId(striker("AHFM"), 8, 9, 0x0111);
    ASSERT_TRUE(embark(carrier, a));
    ASSERT_TRUE(embark(carrier, b));
    ASSERT_TRUE(unload(carrier, 0, -1));
    EXPECT_EQ(svc.lastSent(kUnloadRequestCode), (Bytes{0x03, 0x02, 0, 2, 0, 0x10, 0x01, 0x11, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 9, 0}));
    ASSERT_TRUE(unload(carrier, 0, 1));
    EXPECT_EQ(svc.lastSent(kUnloadRequestCode), (Bytes{0x03, 0x02, 0, 1, 0, 0x11, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 9, 0}));
    carrier.orderMoveTo(20, 9, -1, 1, false, kPlaceReplace);
    ASSERT_TRUE(unload(carrier, 1, 0));
    EXPECT_EQ(queueTypes(carrier), (std::vector<int16_t>{kOrderMove, kOrderUnload}));
    EXPECT_EQ(svc.codesSent(kUnloadRequestCode), 2);
}

// Disembarking brings the unit out on its tile and off the carrier's list.
TEST_F(OrderHelperTest, DisembarkPlacesTheUnit) {
    openMap(30, 30);
    Unit& carrier = placeUnit(striker("AHSH"), 10, 10);
    Unit& a = placeUnit(striker("AHFM"), 11, 10);
    Unit& b = placeUnit(striker("AHFM"), 11, 10);
    ASSERT_TRUE(embark(carrier, a));
    ASSERT_TRUE(embark(carrier, b));
    ASSERT_TRUE(disembark(carrier, a, 13, 14));
    EXPECT_FALSE(disembark(carrier, a, 13, 14));
    EXPECT_EQ(a.inside, 0);
    EXPECT_EQ(a.embarked, 0);
    EXPECT_EQ((std::pair<int, int>{a.tileX(), a.tileY()}), (std::pair<int, int>{13, 14}));
    EXPECT_EQ(grid().cellAt(13, 14, 0)->object, &a);
    ASSERT_EQ(carrier.carriedCount, 1);
    EXPECT_EQ(carrier.carriedIds[0], b.id);
}

// Entering a garrison: own building, within 5 tiles, room in the garrison. A building that takes
// a rally point without a garrison holds -1 and is never asked (its -1 is no place to write to).
TEST_F(OrderHelperTest, EnterGarrisonRequest) {
    openMap(30, 30);
    struct Case {
        const char* name;
        const char* code;
        int16_t count;
        int16_t side;
        int distance;
        uint8_t construction;
        bool sent;
    } cases[] = {
        {"room", "BHTW", 3, 0, 5, 0, true},
        {"full", "BHTW", 4, 0, 5, 0, false},
        {"negative count", "BHTW", -1, 0, 1, 0, false},
        {"rally point without garrison", "BHBA", -1, 0, 1, 0, false},
        {"too far", "BHTW", 0, 0, 6, 0, false},
        {"other side", "BHTW", 0, 1, 1, 0, false},
        {"under construction", "BHTW", 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc.sent.clear();
        Building& b = site(c.code, 15, 15, 1, 1, c.side);
        b.garrisonCount = c.count;
        b.underConstruction = c.construction;
        Unit& u = placeUnit(striker("AHFM"), 15 - c.distance, 15);
        EXPECT_EQ(requestRepair(u, on(b)), c.sent);
        EXPECT_EQ(svc.codesSent(kEnterGarrisonCode), c.sent ? 1 : 0);
    }
}

// Carriers work resource buildings, at most eight at a time.
TEST_F(OrderHelperTest, CarrierEntersRequest) {
    openMap(30, 30);
    struct Case {
        const char* name;
        const char* code;
        int16_t count;
        bool carrier;
        bool sent;
    } cases[] = {
        {"seven working", "BRGM", 7, true, true},
        {"eight working", "BRGM", 8, true, false},
        {"not a carrier", "BRGM", 0, false, false},
        {"not a resource building", "BHTW", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc.sent.clear();
        Building& b = site(c.code, 15, 15);
        b.garrisonCount = c.count;
        Unit& u = placeUnit(c.carrier ? worker() : striker("AHFM"), 14, 15);
        EXPECT_EQ(requestGarrison(u, on(b)), c.sent);
        EXPECT_EQ(svc.codesSent(kCarrierEntersCode), c.sent ? 1 : 0);
    }
}

// 276 and 522 pack the unit id in bits 0-13 and the building id in bits 18-31; 272 hands the
// builder the construction's remaining time.
TEST_F(OrderHelperTest, RequestBytes) {
    openMap(30, 30);
    Building& tower = site("BHTW", 15, 15, 1, 1, 0, 0x2ABC);
    Building& mine = site("BRGM", 20, 15, 1, 1, 0, 0x2ABD);
    Unit& u = unitWithId(worker(), 16, 15, 0x123);
    ASSERT_TRUE(requestRepair(u, on(tower)));
    EXPECT_EQ(svc.lastSent(kEnterGarrisonCode), (Bytes{0x23, 0x01, 0xF0, 0xAA}));
    ASSERT_TRUE(requestGarrison(u, on(mine)));
    EXPECT_EQ(svc.lastSent(kCarrierEntersCode), (Bytes{0x23, 0x01, 0xF4, 0xAA}));

    Building& construction = site("BHBA", 5, 5, 1, 1, 0, 0x0456);
    construction.underConstruction = 1;
    construction.stats.hp = 77;
    construction.figure->frame = 3;
    construction.constructionStart = 1000;
    construction.constructionEnd = 61000;
    construction.constructionPercent = 40;
    construction.constructionStage = 1;
    ASSERT_TRUE(requestBuildingService(u, 0, construction.id));
    EXPECT_EQ(svc.lastSent(kConstructionStateCode), (Bytes{0x56, 0x04, 0, 0, 77, 0, 3, 0, 0xA0, 0x8C, 0, 0, 0x60, 0xEA, 0, 0,
                                                           0, 0, 0, 0, 0, 0x23, 0x01, 0, 0, 1}));
    construction.builder = &u;
    EXPECT_FALSE(requestBuildingService(u, 0, construction.id));
}

// The actions that make a request end their order when it is refused and go on with the next;
// action 15 always counts as refused.
TEST_F(OrderHelperTest, RefusedRequestEndsItsOrder) {
    openMap(30, 30);
    struct Case {
        int16_t type;
        bool queuedAfter;
    } cases[] = {{kOrderService, true}, {kOrderGarrison, true}, {kOrderPickUp, false}, {kOrderRepair, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Building& b = site("BHTW", 10, 10, 1, 1, 1);  // another side's: every request is refused
        Unit& u = placeUnit(worker(), 11, 10);
        Order order;
        order.type = c.type;
        order.targetId = b.id;
        order.targetSide = b.side;
        order.x = 10;
        order.y = 10;
        u.orders.appendRecord(order);
        if (c.queuedAfter) u.orderMoveTo(20, 20, -1, 1, false, kPlaceAppend);
        u.runOrders();
        if (c.queuedAfter) {
            EXPECT_EQ(queueTypes(u), std::vector<int16_t>{kOrderMove});
            EXPECT_EQ(u.lifeState, kLifeBusy);
        } else {
            EXPECT_TRUE(u.orders.empty());
            EXPECT_EQ(u.lifeState, kLifeIdle);
        }
    }
}

// Four units on one tile merge once: each removed by 507, one "AEAX" asked of the host by 250.
TEST_F(OrderHelperTest, MergeRemovesFourAndAsksForOne) {
    openMap(30, 30);
    Unit& leader = unitWithId(striker("AHFM"), 6, 5, 0x0102, 2);
    for (int k = 1; k < 4; ++k) leader.partnerIds[k] = unitWithId(striker("AHFM"), 5, 5, 0x0102 + k, 2).id;
    Order merge;
    merge.type = kOrderMerge;
    merge.x = merge.y = 5;
    merge.targetId = leader.id;
    leader.orders.appendRecord(merge);
    leader.runOrders();
    for (int i = 0; i < 3; ++i) body(leader).finish();
    EXPECT_EQ(svc.codesSent(kRemoveObjectCode), 4);
    EXPECT_EQ(svc.lastSent(kRemoveObjectCode), (Bytes{0x02, 0x01, 2}));
    ASSERT_EQ(svc.toHost.size(), 1u);
    EXPECT_EQ(svc.toHost[0].first, kSpawnUnitCode);
    Bytes spawn(60, 0);
    const Bytes head = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'A', 'E', 'A', 'X', 5, 0, 5, 0, 0, 0, 1};
    std::copy(head.begin(), head.end(), spawn.begin());
    const Bytes tail = {0xFF, 0xFF, 0xFF, 0xFF, 'E', 'Z', '1', '3', 0, 0, 0, 0, 0, 0xFF, 0, 0, 0};
    std::copy(tail.begin(), tail.end(), spawn.begin() + 43);
    EXPECT_EQ(svc.toHost[0].second, spawn);
}

// Units following this one take its new goal unless theirs is already beside it.
TEST_F(OrderHelperTest, FollowersTakeTheNewGoal) {
    openMap(30, 30);
    Unit& leader = placeUnit(striker("AHFM"), 5, 5);
    Unit& target = placeUnit(striker("AHFM"), 20, 20, 1);
    struct Case {
        std::pair<int, int> goal, after;
    } cases[] = {{{10, 10}, {20, 20}}, {{21, 19}, {21, 19}}};
    std::vector<Unit*> followers;
    for (const Case& c : cases) {
        Unit& f = placeUnit(striker("AHFM"), 3, 3);
        Order follow;
        follow.type = kOrderApproach;
        follow.targetId = leader.id;
        follow.x = static_cast<int16_t>(c.goal.first);
        follow.y = static_cast<int16_t>(c.goal.second);
        f.orders.appendRecord(follow);
        followers.push_back(&f);
    }
    ASSERT_TRUE(orderFollowGather(leader, on(target)));
    for (size_t i = 0; i < followers.size(); ++i)
        EXPECT_EQ(queueTiles(*followers[i]).front(), cases[i].after) << i;
}

}  // namespace
