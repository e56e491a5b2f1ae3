// The computer player's tasks on the demo data: choosing them, stepping each kind to its end,
// the construction sites with their reserved footprints, the home site and the merge of four
// workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/computer_player.h"
#include "ai/computer_player_set.h"
#include "ai/computer_side_fixture.h"
#include "ai/production_requests.h"
#include "core/game_clock.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/ability_commands.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "support/battle_driver.h"
#include "support/world_machines.h"
#include "world/building.h"
#include "world/demo_set_fixture.h"
#include "world/game_services.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace {

using testsupport::AsciiMap;
using testsupport::BattleWorld;
using rules::makeTypeCode;

// Player 0 serves as the enemy and 3 as a second computer side in the tests below, so this slot
// has to differ from both.
constexpr int kSide = 2;

// The machine's services with the rolls of this machine's generator scripted.
class ScriptedRolls : public testsupport::MachineServices {
public:
    // Takes the next scripted value, or falls back to the base generator once the queue is empty.
    // A test therefore scripts only the rolls whose outcome it depends on.
    int localRoll(int count, int sides) override {
        // Recorded before the branch, so real rolls show up here as well as scripted ones. The
        // home site test reads the ranges from it.
        asked.push_back(sides);
        if (rolls.empty()) return testsupport::MachineServices::localRoll(count, sides);
        // The value goes out as written, neither held to `sides` nor multiplied by `count`. A
        // script has to stay within the range the caller expects.
        const int value = rolls.front();
        rolls.pop_front();
        return value;
    }
    std::deque<int> rolls;
    std::vector<int> asked;
};

// A test builds the field and the player with start(), places objects, calls sync(), and then
// drives the request functions directly or through runRequests().
class RequestTest : public testsupport::ComputerSideWorld {
protected:
    // Each machine gets its services from this factory. The cast in dice() depends on that, since
    // it asks machine 0 for exactly this type.
    RequestTest() : ComputerSideWorld([] { return std::make_unique<ScriptedRolls>(); }) {}
    ScriptedRolls& dice() { return machines_->services<ScriptedRolls>((*machines_)[0]); }
    // The field and the computer side (humans, difficulty 3) with its player.
    // Runs on the host in a call of its own, so that the next call finds the field's path tables.
    ai::ComputerPlayer& start(int width, int height) { return start(AsciiMap::filled(width, height)); }
    // The field has to exist before the player is made. The reference returned belongs to the
    // player held by set_, so another start() makes an earlier one stale.
    ai::ComputerPlayer& start(AsciiMap map) {
        field(std::move(map));
        ai::ComputerPlayer* p = nullptr;
        host([&] { p = &makePlayer(); });
        return *p;
    }
    // A second computer side of the same set.
    ai::ComputerPlayer& makeOtherPlayer(int side) {
        game::PlayerHeader& h = game::playerHeader(side);
        h.active = 1;
        h.race = 0;
        h.aiLevel = 3;
        game::setComputerSlot(side, true);
        EXPECT_TRUE(set_->createComputerPlayer(side));
        return *set_->player(side);
    }
    // Header, stock and computer slot are written before createComputerPlayers(), which is given
    // no side and has to find it from that global state.
    ai::ComputerPlayer& makePlayer() {
        game::PlayerHeader& h = game::playerHeader(kSide);
        h.active = 1;
        h.race = 0;
        game::playerRace(kSide) = 0;
        h.aiLevel = 3;
        h.startX = 5;
        h.startY = 5;
        setStock({1000, 1000, 1000, 1000});
        game::setComputerSlot(kSide, true);
        set_ = std::make_unique<ai::ComputerPlayerSet>();
        set_->createComputerPlayers();
        ai::ComputerPlayer* p = set_->player(kSide);
        EXPECT_NE(p, nullptr);
        // The home is set to the start tile by hand, so tests can name it as a fixed value: {5, 5}
        // is what constructionSite() is expected to give for buildings that stay at home.
        p->homeX = 5;
        p->homeY = 5;
        return *p;
    }
    // Overwrites all four stocks of the computer's side. Index 2 is the one that the
    // transformation and merge tests vary.
    static void setStock(std::array<int16_t, 4> stock) {
        for (int r = 0; r < 4; ++r) game::playerResources(kSide)[r] = stock[static_cast<size_t>(r)];
    }
    // The objects of the side into the roster (as the turn does).
    static void sync(ai::ComputerPlayer& p) {
        p.syncRoster();
        p.refreshBuildingOptions();
        p.refreshUnitOptions();
        p.refreshResearchOptions();
    }
    // Gives a pointer into the roster itself, so tests can read and set the task link there. An id
    // that is not in the roster gives nullptr.
    static ai::RosterEntry* entry(ai::ComputerPlayer& p, int32_t id) {
        for (ai::RosterEntry& e : p.roster)
            if (e.id == id) return &e;
        return nullptr;
    }

};

// The ids follow each other on purpose: tests that need more workers count upwards with kBuilderA
// + i.
constexpr int32_t kBuilderA = 4100, kBuilderB = 4101;

// Offers the construction codes to the side's builders and wishes for them (in this order).
void wishForBuildings(ai::ComputerPlayer& p, std::initializer_list<const char*> codes, int priority) {
    ai::ProductionPlanner& pl = p.planner();
    int i = 0;
    for (const char* c : codes) {
        pl.constructionCodes[0][i++] = makeTypeCode(c);
        const int16_t cost[4] = {};
        pl.addWish(makeTypeCode(c), priority--, cost, ai::kWishBuildings);
    }
    // A row of codes ends at -1. The second row starts with that mark and is therefore empty,
    // which leaves the builders only the codes given here.
    pl.constructionCodes[0][i] = static_cast<rules::TypeCode>(-1);
    pl.constructionCodes[1][0] = static_cast<rules::TypeCode>(-1);
}

// Adds up the marks instead of testing them. As a reserved cell holds 1, the sum can be compared
// directly with width * height of a footprint.
int reservedCells(const world::MovementGrid& grid) {
    int n = 0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) n += grid.cellAt(x, y, 0)->reserved;
    return n;
}

// Both builders are idle and both wishes are open, yet only one construction may begin in a turn.
// The test then cancels it and checks each thing it held: roster link, footprint, count and wish.
TEST_F(RequestTest, TwoIdleBuildersStartOneConstructionAndACancelReleasesItsSite) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        ai::ProductionPlanner& pl = p.planner();
        field_->placeUnit(kBuilderA, kSide, "AHWK", 20, 20);
        field_->placeUnit(kBuilderB, kSide, "AHWK", 22, 20);
        sync(p);
        wishForBuildings(p, {"BHBA", "BHTW"}, 50);
        const int barracks = pl.buildingOptionIndex(makeTypeCode("BHBA"));
        const int tower = pl.buildingOptionIndex(makeTypeCode("BHTW"));
        ASSERT_GE(barracks, 0);
        ASSERT_GE(tower, 0);
        dice().rolls = {1, 1, 1};
        // The flag starts at 0 because the test calls runRequests() without a computer turn around
        // it. The construction that begins sets it to 1.
        p.constructionStarted = 0;
        ai::runRequests(p, true);

        // One builder walks to a reserved site; the other's construction was dropped at once.
        ASSERT_EQ(p.requests.size(), 1);
        ai::ProductionRequest* request = p.requests.head();
        // Which builder got the task is left open, so it is looked up through the request. The
        // link has to hold both ways: the request names its executor and that roster entry points
        // back.
        const ai::RosterEntry* holder = entry(p, request->executor);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->request, request);
        const int32_t other = request->executor == kBuilderA ? kBuilderB : kBuilderA;
        EXPECT_EQ(entry(p, other)->request, nullptr);
        EXPECT_EQ(request->kind, ai::kRequestConstruct);
        EXPECT_EQ(request->step, 2);
        // The sum is used because the test does not fix which of the two buildings was chosen. A
        // dropped construction that kept its count would make it 2.
        EXPECT_EQ(pl.buildingOptions[barracks].underWay + pl.buildingOptions[tower].underWay, 1);
        EXPECT_EQ(pl.findWish(request->code)->active, 1);
        EXPECT_EQ(p.constructionStarted, 1);
        ASSERT_GE(request->siteX(), 0);
        world::MovementGrid& grid = (*machines_)[0].world.grid();
        const rules::BuildingType* type = rules::findBuildingType(request->code);
        ASSERT_NE(type, nullptr);
        // An exact match also shows that the other builder's dropped construction left no marks
        // behind.
        EXPECT_EQ(reservedCells(grid), type->footprint.width * type->footprint.height);
        EXPECT_EQ(grid.cellAt(request->siteX(), request->siteY(), 0)->reserved, 1);
        const world::Unit* builder = field_->unit(request->executor);
        ASSERT_FALSE(builder->orders.empty());
        EXPECT_EQ(builder->orders.head()->order.type, world::kOrderMove);

        // The builder leaves the roster: everything the construction held is given back.
        const rules::TypeCode code = request->code;
        ai::cancelRequest(p, request);
        EXPECT_EQ(p.requests.size(), 0);
        EXPECT_EQ(holder->request, nullptr);
        EXPECT_EQ(reservedCells(grid), 0);
        EXPECT_EQ(pl.buildingOptions[barracks].underWay + pl.buildingOptions[tower].underWay, 0);
        // The wish itself stays in the list and only loses its mark, so it can be taken up again,
        // as the next run shows.
        EXPECT_EQ(pl.findWish(code)->active, 0);

        // Next turn the other builder may start one.
        p.constructionStarted = 0;
        ai::runRequests(p, true);
        EXPECT_EQ(p.requests.size(), 1);
    });
}

TEST_F(RequestTest, AWorkerTakesTheBestResourceSiteAndDistance84GivesNoBonus) {
    // The site under test lies `distance` tiles east of the worker; the reference site, first in
    // the list and far away, scores its kind's need / 4. Both roll 10; the first keeps a tie.
    struct Case {
        int distance;
        int referenceNeed;  // resourceNeed of the reference's kind
        bool testedWins;
    };
    // The tested site has need 0 and scores only its distance bonus. At 40 tiles that is 20 - 10 =
    // 10: a need of 36 gives the reference 9 and it loses, 40 gives 10 and the tie goes to it as
    // the first in the list. If 84 still counted, the bonus of 20 - 21 = -1 would only tie with -4
    // / 4.
    const Case cases[] = {
        {0, 4 * 19, true},  {0, 4 * 20, false},  // 20 - 0 / 4
        {40, 4 * 9, true},  {40, 4 * 10, false},  // 20 - 40 / 4
        {83, -4, true},     {83, 0, false},       // 20 - 83 / 4 = 0
        {84, -4, true},     {84, 0, false},       // no bonus: 0, not -1
        {120, -4, true},    {120, 0, false},
    };
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        // Four workers stand ready because gathering needs at least three free ones. Killing two
        // at the end leaves two and crosses that limit.
        for (int i = 0; i < 4; ++i) field_->placeUnit(kBuilderA + i, kSide, "AHWK", 2, 20 + i);
        sync(p);
        ai::ProductionPlanner& pl = p.planner();
        const ai::RosterEntry* worker = entry(p, kBuilderA);
        ASSERT_NE(worker, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.distance);
            SCOPED_TRACE(c.referenceNeed);
            ai::ResourceSite reference;
            reference.id = 900;
            // At x = 202 the site lies beyond the 64 tile field, and no object has its id. That is
            // enough here, because the choice works from the list entries; at 200 tiles the
            // reference gets no distance bonus.
            reference.x = 2 + 200;
            reference.y = 20;
            reference.kind = 1;
            reference.owned = 1;
            ai::ResourceSite tested = reference;
            tested.id = 901;
            tested.x = static_cast<int16_t>(2 + c.distance);
            tested.kind = 0;
            // The order matters: the reference has to come first for equal scores to fall to it.
            pl.resourceSites = {reference, tested};
            pl.resourceNeed[0] = 0;
            pl.resourceNeed[1] = static_cast<int16_t>(c.referenceNeed);
            // One roll for each site. Equal values cancel out, so only need and distance decide.
            dice().rolls = {10, 10};
            // The request is not on the player's list yet, so the test owns and frees it. The
            // worker's entry gets no task either, which lets the next case ask the same worker
            // again.
            std::unique_ptr<ai::ProductionRequest> request(ai::chooseTask(p, *worker));
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->kind, ai::kRequestGather);
            EXPECT_EQ(request->code, c.testedWins ? 901u : 900u);
        }
        // A full site is passed over; with fewer than three free workers nobody gathers.
        pl.resourceSites[0].workers = 5;
        // 5 workers and 3 carriers on their way make 8, which fills the site. Only the other one
        // is still scored, hence the single roll.
        pl.resourceSites[0].carriersSent = 3;
        dice().rolls = {10};
        std::unique_ptr<ai::ProductionRequest> request(ai::chooseTask(p, *worker));
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->code, 901u);
        for (int i = 0; i < 2; ++i) field_->unit(kBuilderA + i)->killObject(false);
        sync(p);
        // The entry is looked up afresh because sync() has just rebuilt the roster without the two
        // dead workers.
        EXPECT_EQ(ai::chooseTask(p, *entry(p, kBuilderA + 2)), nullptr);
    });
}

// Steps a hand-made gathering task through its stages: counting the carrier, ordering it into the
// mine, waiting while it works, and giving the count back when the orders are gone.
TEST_F(RequestTest, GatheringSendsTheWorkerAndCountsItUntilItStopsWorking) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        world::Building* mine = field_->placeBuilding(4200, kSide, "BRG1", 30, 20);
        ASSERT_NE(mine, nullptr);
        world::Unit* worker = field_->placeUnit(kBuilderA, kSide, "AHWK", 20, 20);
        sync(p);
        ai::ProductionPlanner& pl = p.planner();
        ai::ResourceSite site;
        // The site carries the id of the building itself, and the request's code below names the
        // same id. That ties the task both to its list entry and to its target.
        site.id = 4200;
        site.x = 30;
        site.y = 20;
        site.owned = 1;
        pl.resourceSites = {site};
        auto* request = new ai::ProductionRequest;
        request->kind = ai::kRequestGather;
        request->executor = kBuilderA;
        request->code = 4200;
        ai::pushRequest(p, request);
        // pushRequest() only puts the task on the player's list. The link from the roster entry is
        // set here by hand, and both are needed before the task can be stepped and ended.
        entry(p, kBuilderA)->request = request;

        // The first step counts the carrier before any order is given; the second gives the order.
        // The third must not count again, so the number stays 1.
        EXPECT_TRUE(ai::stepRequest(p, *request));
        EXPECT_EQ(pl.resourceSites[0].carriersSent, 1);
        EXPECT_TRUE(ai::stepRequest(p, *request));
        EXPECT_NE(worker->orders.findRecordOfType(world::kOrderGarrison), nullptr);
        EXPECT_TRUE(ai::stepRequest(p, *request));
        EXPECT_EQ(pl.resourceSites[0].carriersSent, 1);
        // Stands for a worker that has stopped working. The next run finds no order left, ends the
        // task, takes the carrier off the site and clears the roster link.
        worker->dropOrders();
        ai::runRequests(p, false);
        EXPECT_EQ(pl.resourceSites[0].carriersSent, 0);
        EXPECT_EQ(p.requests.size(), 0);
        EXPECT_EQ(entry(p, kBuilderA)->request, nullptr);
    });
}

// A started production counts as ordered for as long as the building works on it. A refused start
// and a production that has stopped both have to bring that count back to 0.
TEST_F(RequestTest, ABuildingProducesItsWishAndGivesTheCountBackWhenIdle) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        game::setBuildLevelCapOption(5);
        ASSERT_NE(field_->placeBuilding(4200, kSide, "BHK0", 30, 20), nullptr);
        ASSERT_NE(field_->placeBuilding(4201, kSide, "BHBA", 40, 20), nullptr);
        sync(p);
        ai::ProductionPlanner& pl = p.planner();
        const int worker = pl.unitOptionIndex(makeTypeCode("AHWK"));
        ASSERT_GE(worker, 0);
        pl.unitOptions[worker].enabled = 1;
        struct Case {
            const char* name;
            int32_t building;
            bool starts;
        };
        // The planner believes the barracks trains workers too; its production row does not.
        const Case cases[] = {{"the keep trains a worker", 4200, true}, {"the barracks refuses the start", 4201, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (const char* building : {"BHK0", "BHBA"}) {
                const int b = pl.buildingOptionIndex(makeTypeCode(building));
                ASSERT_GE(b, 0);
                // Exactly one of the two buildings is believed to train the worker. In the keep's
                // case the keep gets true == true = 1 and the barracks false == true = 0; in the
                // barracks' case it is the other way round.
                pl.buildingOptions[b].producesUnit[worker] = (std::string(building) == "BHK0") == (c.building == 4200);
            }
            const int16_t cost[4] = {};
            pl.addWish(makeTypeCode("AHWK"), 60, cost, ai::kWishWorkers);
            dice().rolls = {5};
            ai::runRequests(p, true);
            ai::RosterEntry* e = entry(p, c.building);
            auto* building = static_cast<world::Building*>((*machines_)[0].registry().findObject(c.building));
            if (!c.starts) {
                EXPECT_EQ(e->request, nullptr);
                EXPECT_EQ(p.requests.size(), 0);
                // The count has to be 0 again after the refusal, or the planner would go on
                // reckoning with a worker that nobody is training.
                EXPECT_EQ(pl.unitOptions[worker].ordered, 0);
                EXPECT_FALSE(building->isProducing());
                continue;
            }
            ASSERT_NE(e->request, nullptr);
            EXPECT_EQ(e->request->kind, ai::kRequestProduce);
            EXPECT_EQ(e->request->step, 1);
            EXPECT_EQ(pl.unitOptions[worker].ordered, 1);
            EXPECT_TRUE(building->isProducing());
            // Passing false keeps new tasks out of the picture: a run with the building still at
            // work leaves the task alone, and the run after the cancel ends it without starting
            // the same wish again.
            ai::runRequests(p, false);
            EXPECT_NE(e->request, nullptr);
            building->cancelProduction();
            ai::runRequests(p, false);
            EXPECT_EQ(e->request, nullptr);
            EXPECT_EQ(p.requests.size(), 0);
            EXPECT_EQ(pl.unitOptions[worker].ordered, 0);
        }
        // A once-only unit already begun is not started again, and nothing is taken off its count.
        const int once = pl.unitOptionCount++;
        pl.unitOptions[once] = ai::UnitOption{};
        pl.unitOptions[once].code = makeTypeCode("ATSX");
        pl.unitOptions[once].inUse = pl.unitOptions[once].enabled = 1;
        const int keep = pl.buildingOptionIndex(makeTypeCode("BHK0"));
        // With the worker switched off at the keep, the once-only unit is the only thing it could
        // still start.
        pl.buildingOptions[keep].producesUnit[worker] = 0;
        pl.buildingOptions[keep].producesUnit[once] = 1;
        pl.onceOnlyBuilt = 1;
        const int16_t cost[4] = {};
        pl.addWish(makeTypeCode("ATSX"), 60, cost, ai::kWishUnits);
        dice().rolls = {5};
        ai::runRequests(p, true);
        EXPECT_EQ(entry(p, 4200)->request, nullptr);
        // A count of -1 would mean that the refused start had given back something it never took.
        EXPECT_EQ(pl.unitOptions[once].ordered, 0);
    });
}

// The task takes two steps: the first only moves it on, the second checks code and stock and sends
// the command or not. It is marked done either way.
TEST_F(RequestTest, ATransformationIsSentWhileTheStockSufficesAndTheUnitIsNotYetChanged) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        struct Case {
            const char* name;
            const char* target;
            int16_t stock;
            bool sent;
        };
        // The price is 100 of resource 2, so 99 is one short and 100 is just enough. The second
        // case has the stock and fails on the code alone.
        const Case cases[] = {
            {"too little of one resource", "AHFM", 99, false},
            {"the unit already has the target's code", "AHWK", 100, false},
            {"enough stock", "AHFM", 100, true},
        };
        int32_t id = kBuilderA;
        // Counts only payloads with a newId of -1. One that already names a new unit is not a
        // request and must not be taken for a second one.
        auto requestsSent = [&] {
            int n = 0;
            for (const auto& payload : dice().sentPayloads(net::kMorphUnitCode)) {
                net::MorphCommand sent;
                if (net::unpackMorphUnit(payload.data(), static_cast<uint32_t>(payload.size()), sent) && sent.newId == -1) ++n;
            }
            return n;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets a unit of its own, since a transformation takes the old one away. The
            // first id used is kBuilderA + 1.
            ASSERT_NE(field_->placeUnit(++id, kSide, "AHWK", 20, 20), nullptr);
            sync(p);
            setStock({1000, 1000, c.stock, 1000});
            auto* request = new ai::ProductionRequest;
            request->kind = ai::kRequestTransform;
            request->executor = static_cast<int16_t>(id);
            request->code = makeTypeCode(c.target);
            request->values[0] = request->values[1] = request->values[3] = 0;
            request->values[2] = 100;
            ai::pushRequest(p, request);
            entry(p, id)->request = request;
            // The payloads pile up over the cases, so each case compares with the number sent
            // before it.
            const int before = requestsSent();
            EXPECT_TRUE(ai::stepRequest(p, *request));
            EXPECT_EQ(request->step, 1);
            EXPECT_EQ(requestsSent(), before);
            EXPECT_TRUE(ai::stepRequest(p, *request));
            EXPECT_EQ(request->done, 1);
            EXPECT_EQ(requestsSent(), before + (c.sent ? 1 : 0));
            if (!c.sent) {
                // It goes on being stepped until its unit leaves the roster.
                EXPECT_TRUE(ai::stepRequest(p, *request));
                ai::cancelRequest(p, request);
                EXPECT_EQ(p.requests.size(), 0);
                continue;
            }
            // The host carried the transformation out at once: the unit left, and so does the task.
            EXPECT_FALSE(ai::stepRequest(p, *request));
            // The test steps the task itself, so it also has to remove it once stepRequest()
            // returns false. No sync() has run since, which is why the old unit's entry can still
            // be looked up.
            ai::dropRequest(p, request);
            EXPECT_EQ(entry(p, id)->request, nullptr);
            EXPECT_EQ(p.requests.size(), 0);
        }
    });
}

TEST(TransformTargets, EachCodeHasItsSuccessors) {
    struct Case {
        const char* from;
        std::vector<const char*> to;
    };
    const Case cases[] = {{"ANFX", {"AADR"}},         {"AUIX", {"AUJX", "AUKX"}}, {"AUJX", {"AULX", "AUMX"}},
                          {"ANLX", {"ANSX", "ANFX", "ANGX"}}, {"ANSX", {"AADB"}}, {"AHWK", {}}};
    for (const Case& c : cases) {
        // Three places are enough for the longest row, ANLX with three successors. A code without
        // any gives 0 and leaves the array as it was.
        rules::TypeCode out[3] = {};
        const int n = ai::transformTargets(makeTypeCode(c.from), out);
        // Stops the test on a wrong count, because the loop below reads c.to up to n.
        ASSERT_EQ(n, static_cast<int>(c.to.size())) << c.from;
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], makeTypeCode(c.to[static_cast<size_t>(i)])) << c.from;
    }
}

// The picks of a new home site: at most one in 5000 ms for all players, y within the height.
TEST_F(RequestTest, NewHomeSitesStayOnTheMapAndComeAtMostOnceIn5000Ms) {
    struct Case {
        int width, height;
        bool found;
    };
    // A margin of 10 on both sides leaves size - 20 tiles to choose from. A side of 20 leaves 0,
    // so there is no site, whichever of the two sides is the short one.
    const Case cases[] = {{20, 64, false}, {64, 20, false}, {64, 40, true}, {40, 64, true}};
    ai::ComputerPlayer* p = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The old field goes in a host call of its own before start() builds the next one.
        host([&] { field_.reset(); });
        p = &start(c.width, c.height);
        host([&] {
            game::playerHeader(0).active = 1;
            game::playerHeader(0).startX = 0;
            game::playerHeader(0).startY = 0;
            p->mainEnemy = 0;
            for (int pick = 0; pick < 30; ++pick) {
                // Each pick comes exactly one interval after the one before, so the time limit
                // never refuses it within a case.
                core::gameClock().gameTime = 10000 + pick * ai::kHomePickInterval;
                // Cleared for each pick, so that the first two entries are its own rolls: first
                // the one for x, then the one for y.
                dice().asked.clear();
                const ai::TilePoint site = ai::pickNewHomeSite(*p);
                if (!c.found) {
                    EXPECT_EQ(site, (ai::TilePoint{-1, -1}));
                    continue;
                }
                ASSERT_GE(site.x, 0);
                // A roll from 1 to width - 20 added to 10 gives 11 up to width - 10, for example
                // 11 to 54 on a width of 64. The rolls are not scripted here, so 30 picks sample
                // the range.
                EXPECT_GT(site.x, 10);
                EXPECT_LE(site.x, c.width - 10);
                EXPECT_GT(site.y, 10);
                EXPECT_LE(site.y, c.height - 10);
                ASSERT_GE(dice().asked.size(), 2u);
                EXPECT_EQ(dice().asked[0], c.width - 20);
                EXPECT_EQ(dice().asked[1], c.height - 20);
            }
        });
    }
    host([&] {
        // Another player within 5000 ms of the last pick gets none; at 5000 ms it may pick.
        const int32_t last = core::gameClock().gameTime;
        ai::ComputerPlayer& other = makeOtherPlayer(3);
        other.mainEnemy = 0;
        core::gameClock().gameTime = last + ai::kHomePickInterval - 1;
        // These rolls are for the second pick. The refused one must not use them up, or the site
        // would not come out as 10 + 20 = 30 on both axes.
        dice().rolls = {20, 20};
        EXPECT_EQ(ai::pickNewHomeSite(other), (ai::TilePoint{-1, -1}));
        core::gameClock().gameTime = last + ai::kHomePickInterval;
        // It also shows that the refused try did not start the interval anew. On this 40 tile wide
        // field 30 is the last column allowed.
        EXPECT_EQ(ai::pickNewHomeSite(other), (ai::TilePoint{30, 30}));
        // The clock is shared by the whole program, so it goes back to 0 for the tests that
        // follow.
        core::gameClock().gameTime = 0;
    });
}

// A merge needs three things at once: the upgrade, the stock and four idle workers. Each failing
// case lacks just one of them.
TEST_F(RequestTest, FourWorkersMergeOnlyWithTheUpgradeAndTheStock) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        rules::TypeTables& tables = rules::typeTables();
        for (const char* code : {"AEBX", "AEAX"}) {
            rules::ArmyType* type = rules::findUnitType(makeTypeCode("AHWK"));
            ASSERT_NE(type, nullptr);
            // The record is copied before the table grows, since `type` may point into the same
            // table that is written to below.
            rules::ArmyType copy = *type;
            copy.code = makeTypeCode(code);
            copy.cost[2] = std::string(code) == "AEAX" ? 80 : 20;
            tables.armies[tables.armyCount++] = copy;
        }
    });
    host([&] {
        // The price is asked from the rules with AEBX as the builder instead of being written down
        // as 80. The cases then stay right whatever typeCost() makes of that pair.
        rules::CostRecord cost;
        rules::CostQuery query;
        query.code = makeTypeCode("AEAX");
        query.builder = makeTypeCode("AEBX");
        query.player = kSide;
        query.record = &cost;
        ASSERT_TRUE(rules::typeCost(query));
        const int16_t price = cost.costs[2];
        ASSERT_GT(price, 0);
        struct Case {
            const char* name;
            bool upgrade;
            int16_t stock;
            int idle;
            bool merged;
        };
        const Case cases[] = {
            {"without the upgrade", false, 1000, 4, false},
            {"without the stock nothing merges or is paid", true, static_cast<int16_t>(price - 1), 4, false},
            {"three idle workers", true, 1000, 3, false},
            {"four idle workers and the stock", true, price, 4, true},
        };
        int32_t id = 4300;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            rules::ResearchState& research = rules::researchState();
            // The list is emptied for every case, so the upgrade of one case cannot carry over
            // into the next.
            research.counts[kSide] = 0;
            if (c.upgrade) research.lists[kSide][research.counts[kSide]++] = makeTypeCode("PWSP");
            setStock({0, 0, c.stock, 0});
            std::vector<world::Unit*> units;
            for (int i = 0; i < 5; ++i) units.push_back(field_->placeUnit(id++, kSide, "AEBX", 10 + i, 30));
            units[4]->orderMoveTo(40, 40, -1, 0, false, world::kPlaceReplace);  // busy
            // The fifth worker is busy in every case. With idle = 3 this loop also sends the
            // fourth away, which leaves one too few.
            for (int i = c.idle; i < 4; ++i) units[static_cast<size_t>(i)]->orderMoveTo(40, 40, -1, 0, false, world::kPlaceReplace);
            sync(p);
            ai::mergeFourUnits(p);
            // The anchor is the first of them in the roster: every merging unit walks to it.
            std::vector<int32_t> merging;
            int32_t anchorId = -1;
            for (world::Unit* u : units) {
                const world::ListRecord* head = u->orders.head();
                // The merge order has to be at the head. A busy worker has its move order there
                // and is left out of the list.
                if (!head || head->order.type != world::kOrderMerge) continue;
                merging.push_back(u->id);
                if (anchorId == -1) anchorId = head->order.targetId;
                EXPECT_EQ(head->order.targetId, anchorId);
            }
            EXPECT_EQ(merging.size(), c.merged ? 4u : 0u);
            // The price is taken once for the whole group and at the moment the orders are given,
            // not when the units meet.
            EXPECT_EQ(game::playerResources(kSide)[2], c.merged ? c.stock - price : c.stock);
            if (c.merged) {
                const world::Unit* anchor = field_->unit(anchorId);
                ASSERT_NE(anchor, nullptr);
                std::vector<int32_t> partners(anchor->partnerIds, anchor->partnerIds + 4);
                EXPECT_EQ(partners[0], anchorId);
                // The first place belongs to the anchor and the others have no fixed order, so
                // they are sorted. `merging` is in rising order already, because the units were
                // made with rising ids.
                std::sort(partners.begin(), partners.end());
                EXPECT_EQ(partners, merging);
                EXPECT_EQ(units[4]->orders.head()->order.type, world::kOrderMove);  // the busy one stays out
            }
            // The workers of this case have to leave the roster before the next one, or they would
            // count among its idle ones.
            for (world::Unit* u : units) u->killObject(false);
            sync(p);
        }
        rules::researchState().counts[kSide] = 0;
    });
}

TEST_F(RequestTest, FootprintsAreReservedAndReleasedOnTheMapOnly) {
    ai::ComputerPlayer& p = start(32, 24);
    host([&] {
        (void)p;
        world::MovementGrid& grid = (*machines_)[0].world.grid();
        const rules::TypeCode code = makeTypeCode("BHK0");
        const rules::BuildingType* type = rules::findBuildingType(code);
        ASSERT_NE(type, nullptr);
        const int w = type->footprint.width, h = type->footprint.height;
        ASSERT_GT(w, 1);
        struct Case {
            int x, y;
        };
        // The first two sites hang over opposite corners of the 32 x 24 field, the third lies in
        // the middle.
        const Case cases[] = {{0, 0}, {31, 23}, {15, 12}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
            ai::ProductionRequest request;
            request.kind = ai::kRequestConstruct;
            request.code = code;
            int expected = 0;
            // The site tile is the middle of the footprint, towards the top left for even sizes. A
            // width of 4 at x = 0 would cover -1 to 2, of which three columns are on the map and
            // get marked.
            for (int y = c.y - (h - 1) / 2; y < c.y - (h - 1) / 2 + h; ++y)
                for (int x = c.x - (w - 1) / 2; x < c.x - (w - 1) / 2 + w; ++x) expected += grid.inside(x, y) ? 1 : 0;
            ai::reserveFootprint(request, c.x, c.y);
            EXPECT_EQ(reservedCells(grid), expected);
            EXPECT_EQ(request.siteX(), c.x);
            // No release comes before this second call. Had the old marks stayed, the sum would be
            // larger than one footprint in the two corner cases.
            ai::reserveFootprint(request, 15, 12);  // a new site lets the old one go
            EXPECT_EQ(reservedCells(grid), w * h);
            ai::releaseFootprint(request);
            EXPECT_EQ(reservedCells(grid), 0);
            // -1 stands for no site held. The second release relies on it, because it must not
            // touch cells that are no longer this request's.
            EXPECT_EQ(request.siteX(), -1);
            ai::releaseFootprint(request);  // nothing held: nothing happens
        }
    });
}

// Drops the middle element first and the head second, the two cases in which different links have
// to be mended. A dropped request is not read again, only its neighbours.
TEST(RequestList, NewestFirstLinkedBothWays) {
    ai::RequestList list;
    ai::ProductionRequest* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new ai::ProductionRequest;
        made[i]->executor = static_cast<int16_t>(i);
        list.push(made[i]);
    }
    ASSERT_EQ(list.head(), made[2]);
    EXPECT_EQ(made[2]->next, made[1]);
    EXPECT_EQ(made[1]->prev, made[2]);
    EXPECT_TRUE(list.drop(made[1]));
    EXPECT_EQ(made[2]->next, made[0]);
    EXPECT_EQ(made[0]->prev, made[2]);
    EXPECT_TRUE(list.drop(made[2]));
    EXPECT_EQ(list.head(), made[0]);
    EXPECT_EQ(made[0]->prev, nullptr);
    // A request that is not on the list is refused, and the list keeps its size.
    ai::ProductionRequest stranger;
    EXPECT_FALSE(list.drop(&stranger));
    EXPECT_EQ(list.size(), 1);
    // The stored record: kind, executor, code, step, done, four values, in 20 bytes.
    EXPECT_EQ(offsetof(ai::ProductionRequest, executor), 2u);
    EXPECT_EQ(offsetof(ai::ProductionRequest, code), 4u);
    EXPECT_EQ(offsetof(ai::ProductionRequest, step), 8u);
    EXPECT_EQ(offsetof(ai::ProductionRequest, values), 10u);
    // The four values take 8 bytes from offset 10, so reserved1 starts at 18 and its two bytes end
    // the record at 20. The list links lie behind it and are not part of what is stored.
    EXPECT_EQ(offsetof(ai::ProductionRequest, reserved1) + 2, ai::kStoredRequestBytes);
    EXPECT_GE(offsetof(ai::ProductionRequest, next), ai::kStoredRequestBytes);
}

TEST_F(RequestTest, ABuildingWeighsItsNextLevelAgainstAUnitByScore) {
    // The wish list runs from the higher priority: the worker (50) is scored first, the keep's
    // next level (49) second; a later wish wins only with a strictly higher score.
    struct Case {
        int workerRoll, levelRoll;
        const char* expected;
    };
    // The results fit a score of priority plus roll: 50 + 1 = 51 loses to 49 + 3 = 52, 50 + 2 = 52
    // ties with it and stays with the worker, and 50 + 30 wins clearly.
    const Case cases[] = {{1, 3, "BHK1"}, {2, 3, "AHWK"}, {30, 1, "AHWK"}};
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        ASSERT_NE(field_->placeBuilding(4200, kSide, "BHK0", 30, 20), nullptr);
        sync(p);
        ai::ProductionPlanner& pl = p.planner();
        const int worker = pl.unitOptionIndex(makeTypeCode("AHWK"));
        const int keep = pl.buildingOptionIndex(makeTypeCode("BHK0"));
        ASSERT_GE(worker, 0);
        ASSERT_GE(keep, 0);
        // The next level of a building stands directly behind it in the options. The test makes
        // sure of that before it wishes for BHK1.
        ASSERT_EQ(pl.buildingOptions[keep + 1].code, makeTypeCode("BHK1"));
        pl.buildingOptions[keep].producesUnit[worker] = 1;
        pl.unitOptions[worker].enabled = 1;
        const int16_t cost[4] = {};
        pl.addWish(makeTypeCode("AHWK"), 50, cost, ai::kWishWorkers);
        pl.addWish(makeTypeCode("BHK1"), 49, cost, ai::kWishBuildings);
        for (const Case& c : cases) {
            // The rolls are used in the order of scoring, the worker's first and the level's
            // second.
            dice().rolls = {c.workerRoll, c.levelRoll};
            std::unique_ptr<ai::ProductionRequest> request(ai::chooseTask(p, *entry(p, 4200)));
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->kind, ai::kRequestProduce);
            EXPECT_EQ(request->code, makeTypeCode(c.expected)) << c.workerRoll << " " << c.levelRoll;
        }
    });
}

// Follows one construction through its whole life: step 2 while walking, step 3 once the start is
// asked for, then waiting while the builder is inside, and the end when it comes out.
TEST_F(RequestTest, ABuilderWalksToItsSiteRaisesTheBuildingAndEndsWhenItComesOut) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        world::Unit* builder = field_->placeUnit(kBuilderA, kSide, "AHWK", 12, 12);
        ASSERT_NE(builder, nullptr);
        sync(p);
        wishForBuildings(p, {"BHBA"}, 50);
        ai::ProductionPlanner& pl = p.planner();
        const int barracks = pl.buildingOptionIndex(makeTypeCode("BHBA"));
        dice().rolls = {1};
        ai::runRequests(p, true);
        ai::ProductionRequest* request = entry(p, kBuilderA)->request;
        ASSERT_NE(request, nullptr);
        ASSERT_EQ(request->step, 2);
        const int sx = request->siteX(), sy = request->siteY();
        int32_t now = 1000;
        // Ends as soon as the builder stands on the site, with 2000 frames as the limit. Every 20
        // frames the task is stepped in mid-walk, where it has to wait and keep both its site and
        // its link.
        for (int frame = 0; frame < 2000 && (builder->tileX() != sx || builder->tileY() != sy); ++frame) {
            field_->frame(now += testsupport::kBattleFrameMs);
            if (frame % 20 == 0) {
                ai::runRequests(p, false);
                ASSERT_EQ(entry(p, kBuilderA)->request, request) << "the walk ended the construction";
            }
        }
        ASSERT_EQ(builder->tileX(), sx);
        ASSERT_EQ(builder->tileY(), sy);
        // The builder now stands on the site tile, so this run asks for the start. It takes effect
        // only when the messages are pumped below.
        ai::runRequests(p, false);
        ASSERT_EQ(entry(p, kBuilderA)->request, request);
        EXPECT_EQ(request->step, 3);
        machines_->pumpAll();  // the host starts the construction; the builder goes in
        ASSERT_EQ(builder->inside, 1);
        // A builder inside the building has not finished: the task and the count of one under way
        // both have to last through this run.
        ai::runRequests(p, false);
        EXPECT_EQ(entry(p, kBuilderA)->request, request);
        EXPECT_EQ(pl.buildingOptions[barracks].underWay, 1);
        for (int frame = 0; frame < 4000 && builder->inside; ++frame) field_->frame(now += testsupport::kBattleFrameMs);
        ASSERT_EQ(builder->inside, 0);
        world::GameObject* raised = nullptr;
        // The kind is tested before the cast, because the side's list holds units as well as
        // buildings.
        for (world::GameObject* o = (*machines_)[0].registry().sideList(kSide); o; o = o->sideNext)
            if (o->kind == world::kBuilding && static_cast<world::Building*>(o)->code() == makeTypeCode("BHBA")) raised = o;
        EXPECT_NE(raised, nullptr);
        // Set to 0 so that the 1 expected below can only come from the run that ends the task.
        p.constructionStarted = 0;
        ai::runRequests(p, false);
        EXPECT_EQ(entry(p, kBuilderA)->request, nullptr);
        EXPECT_EQ(pl.buildingOptions[barracks].underWay, 0);
        EXPECT_EQ(pl.findWish(makeTypeCode("BHBA")), nullptr);  // stamped when placed
        EXPECT_EQ(p.constructionStarted, 1);
        // The finished task leaves no reserved cell behind, although its building now stands
        // there.
        EXPECT_EQ(reservedCells((*machines_)[0].world.grid()), 0);
    });
}

TEST_F(RequestTest, SitesNearTheEdgeSkipAreasOffTheMapAndTryTheRest) {
    // Only the tiles from x = 70 on can be built on; the search starts in the top left corner.
    AsciiMap map = AsciiMap::filled(100, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 70; ++x) map.set(x, y, '#');
    ai::ComputerPlayer& p = start(std::move(map));
    host([&] {
        (void)p;
        world::Unit* builder = field_->placeUnit(kBuilderA, kSide, "AHWK", 85, 20);
        ASSERT_NE(builder, nullptr);
        const ai::TilePoint site = ai::findSiteNear(makeTypeCode("BHBA"), 1, 1, *builder);
        EXPECT_GE(site.x, 70);
        EXPECT_LT(site.x, 100);
        EXPECT_GE(site.y, 0);
        EXPECT_LT(site.y, 40);
        // Nothing fits anywhere near the far corner's areas: none after all of them.
        for (int y = 0; y < 40; ++y)
            for (int x = 70; x < 100; ++x) (*machines_)[0].world.grid().cellAt(x, y, 0)->reserved = 1;
        // The search starts next to the bottom right corner, where areas reach over the edge. It
        // has to come to an end and report {-1, -1}.
        EXPECT_EQ(ai::findSiteNear(makeTypeCode("BHBA"), 98, 38, *builder), (ai::TilePoint{-1, -1}));
    });
}

TEST_F(RequestTest, ConstructionSitesByKindOfBuilding) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        ai::ProductionPlanner& pl = p.planner();
        const int keep = pl.buildingOptionIndex(makeTypeCode("BHK0"));
        // A defence building of the race (second letter W).
        const int tower = pl.buildingOptionCount++;
        pl.buildingOptions[tower] = ai::BuildingOption{};
        pl.buildingOptions[tower].code = makeTypeCode("BWT1");
        pl.buildingOptions[tower].inUse = 1;
        ASSERT_GE(keep, 0);
        // Tells the planner which code and which option position count as the keep. The count in
        // `owned` there is what separates the first keep from a further one.
        pl.keepCodes[0] = makeTypeCode("BHK0");
        pl.keepPosition = static_cast<int16_t>(keep);
        pl.towerSite = {40, 30};
        ai::ResourceSite near, far;
        near.id = 900;
        near.x = near.y = 8;
        // Copied after the position of `near` is set, so the far site takes y = 8 from it. Hence
        // the expected {50, 8}.
        far = near;
        far.id = 901;
        far.x = 50;
        far.farFromKeeps = 1;
        // The near site comes first, so a choice of {50, 8} shows that the mark farFromKeeps was
        // followed and not the order of the list.
        pl.resourceSites = {near, far};
        struct Case {
            const char* name;
            const char* code;
            int keeps;
            uint8_t converter;
            uint8_t towerAvailable;
            ai::TilePoint expected;
        };
        // The rows pair up, each differing from its partner in one condition only: the converter
        // or the number of keeps for the keep, the availability for the defence. {5, 5} is the
        // home set by makePlayer().
        const Case cases[] = {
            {"a further keep goes to a far resource site", "BHK0", 1, 0, 0, {50, 8}},
            {"with a converter it stays at home", "BHK0", 1, 1, 0, {5, 5}},
            {"the first keep stays at home", "BHK0", 0, 0, 0, {5, 5}},
            {"an available defence goes to the tower site", "BWT1", 1, 0, 1, {40, 30}},
            {"a defence not yet available stays at home", "BWT1", 1, 0, 0, {5, 5}},
            {"other buildings at home", "BHBA", 1, 0, 1, {5, 5}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            pl.buildingOptions[keep].owned = static_cast<int16_t>(c.keeps);
            pl.buildingOptions[tower].available = c.towerAvailable;
            p.hasConverter = c.converter;
            EXPECT_EQ(ai::constructionSite(p, makeTypeCode(c.code)), c.expected);
        }
    });
}

// Runs whole computer turns instead of single steps, so that the tasks arise from the planner's
// own wishes and not from ones set by the test.
TEST_F(RequestTest, TurnsGiveTasksAndAPlayerLeavingGivesThemBack) {
    ai::ComputerPlayer& p = start(64, 48);
    host([&] {
        game::setBuildLevelCapOption(5);
        ASSERT_NE(field_->placeBuilding(4200, kSide, "BHK0", 8, 8), nullptr);
        for (int i = 0; i < 2; ++i) ASSERT_NE(field_->placeUnit(kBuilderA + i, kSide, "AHWK", 14 + i, 14), nullptr);
        game::playerHeader(0).active = 1;
        ASSERT_NE(field_->placeUnit(100, 0, "AHFM", 60, 44), nullptr);
        int32_t now = 1000;
        for (int turn = 0; turn < 6; ++turn) {
            core::gameClock().gameTime = now += 500;
            // Twenty frames of 25 ms fill the 500 ms before each turn: in the first turn, with now
            // = 1500, they run from 1025 to 1500.
            for (int f = 0; f < 20; ++f) field_->frame(now - 500 + 25 * (f + 1));
            p.takeComputerTurn();
        }
        int linked = 0;
        for (const ai::RosterEntry& e : p.roster) linked += e.request ? 1 : 0;
        // Every open task needs its holder in the roster. A task left without one, or a link to a
        // task already dropped, would make the two numbers differ.
        EXPECT_EQ(linked, p.requests.size());
        EXPECT_GT(p.requests.size(), 0);
        core::gameClock().gameTime = 0;
        // The player goes with its set: every open task is released through the hooks.
        set_.reset();
        EXPECT_EQ(reservedCells((*machines_)[0].world.grid()), 0);
    });
}

}  // namespace
