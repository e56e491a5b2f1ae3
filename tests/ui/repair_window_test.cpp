// The repair window: the prices by damage, minimum and "PMAS"; a building without hit points
// offers nothing; the exact command a click sends; what a building under repair shows; keys
// and options that are not available do nothing.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/app_globals.h"
#include "core/game_text.h"
#include "datakit/archive_writer.h"
#include "datakit/popup_sprite_writer.h"
#include "datakit/production_window_writer.h"
#include "game/game_rules_state.h"
#include "gfx/display_fixture.h"
#include "gfx/sprite_frames.h"
#include "gfx/sprite_set.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "ui/key_map.h"
#include "ui/map_action_fixture.h"
#include "ui/popup_sprite_harness.h"
#include "ui/repair_window.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

// Checks the repair window from its price calculation to the command it sends. A test damages a
// building, sets the side's stock and opens the window, which offers a normal and a fast repair
// where the price can be paid; presses and keys then go through the popup slot, and the commands
// are read back from the recorded services. Two times are in play: the hand-moved clock paces the
// window's ticks, and the services' time measures a repair under way. The last fixture adds demo
// sprites so that drawn pixels can be compared.
constexpr int kPress = 1, kRelease = 2, kTick = 9, kKey = 5;

ui::InterfaceEvent event(int kind, int x, int y, int control = 0) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.control = control;
    return e;
}

class RepairWindowTest : public testsupport::MapActionTest {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        platform::setClock(&clock_);
        // Research, like the local side, is global state; the copy lets TearDown undo the upgrades
        // a test grants.
        savedResearch_ = rules::researchState();
        savedLocal_ = game::controlState().localSide;
        game::controlState().localSide = 0;
        // Plenty of everything by default, so an option that is off is not off for want of stock
        // unless the test lowers it.
        stock(10000, 10000, 10000, 10000);
    }
    void TearDown() override {
        slot().closePopup();
        game::controlState().localSide = savedLocal_;
        rules::researchState() = savedResearch_;
        platform::setClock(nullptr);
        MapActionTest::TearDown();
    }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    void stock(int16_t r0, int16_t r1, int16_t r2, int16_t r3, int side = 0) {
        int16_t* s = game::playerResources(side);
        s[0] = r0;
        s[1] = r1;
        s[2] = r2;
        s[3] = r3;
    }
    // A building of a type with four costs, at hp of max, with an id the registry knows.
    world::Building& damaged(const char* code, std::array<int16_t, 4> costs, int hp, int max, int16_t side = 0,
                             int32_t id = 120) {
        // The type is looked up first because tests and loops use the same code repeatedly. Its
        // costs are then overwritten, which also changes the price of earlier buildings of that
        // type.
        rules::BuildingType* type = rules::findBuildingType(rules::makeTypeCode(code));
        if (!type) type = &buildingType(code, 1, 1);
        std::copy(costs.begin(), costs.end(), type->cost);
        world::Building* b = building(side, id);
        EXPECT_NE(b, nullptr);
        // The figure carries the type's code, which ties the building to the costs set above.
        b->figure->code = rules::makeTypeCode(code);
        b->stats.maxHp = static_cast<int16_t>(max);
        b->stats.hp = static_cast<int16_t>(hp);
        return *b;
    }
    void grant(const char* upgrade, int side = 0) {
        rules::ResearchState& state = rules::researchState();
        // Appends to the side's list and raises its count in one step, so the list and the count
        // stay in agreement.
        state.lists[side][state.counts[side]++] = rules::makeTypeCode(upgrade);
    }
    ui::RepairWindow* open(world::Building& b) {
        return static_cast<ui::RepairWindow*>(ui::constructRepairWindow(b));
    }
    // Keeps just the payloads of the start-repair commands, in the order sent, so other traffic
    // doesn't disturb the checks.
    std::vector<std::vector<uint8_t>> sent274() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& c : services.sent)
            if (c.first == net::kStartRepairCode) out.push_back(c.second);
        return out;
    }

    platform::ManualClock clock_{50000};

private:
    rules::ResearchState savedResearch_;
    int32_t savedLocal_ = 0;
};

TEST_F(RepairWindowTest, PricesFollowTheDamageTheLeastCostAndTheHalvingUpgrade) {
    // The fast price is the cost times the share of hit points lost, and the normal price is half
    // of that: 300 at 100 of 200 gives 150 and 75. At 99 of 100 a cost of 100 would give 1, so the
    // least prices of 10 and 5 apply. The upgrade halves after that and rounds down, 75 to 37 and
    // 5 to 2, so it can go below the least price. A resource the building doesn't cost stays at 0.
    const struct {
        const char* what;
        std::array<int16_t, 4> costs;
        int hp, max;
        bool halved;
        std::array<int16_t, 4> normal, fast;
    } cases[] = {
        {"half its hit points", {300, 0, 0, 0}, 100, 200, false, {75, 0, 0, 0}, {150, 0, 0, 0}},
        {"99 %: the least cost", {100, 0, 0, 0}, 99, 100, false, {5, 0, 0, 0}, {10, 0, 0, 0}},
        {"half, halved", {300, 0, 0, 0}, 100, 200, true, {37, 0, 0, 0}, {75, 0, 0, 0}},
        {"99 %, halved", {100, 0, 0, 0}, 99, 100, true, {2, 0, 0, 0}, {5, 0, 0, 0}},
        {"every resource", {300, 200, 100, 40}, 0, 100, false, {150, 100, 50, 20}, {300, 200, 100, 40}},
    };
    int32_t id = 120;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the upgrade a previous case granted, which would otherwise halve this one's
        // prices too.
        rules::researchState() = rules::ResearchState{};
        if (c.halved) grant("PMAS");
        // Earlier buildings remain in the registry during the loop, so each case takes a fresh id.
        world::Building& b = damaged("BREP", c.costs, c.hp, c.max, 0, id++);
        net::RepairPrices prices;
        ASSERT_TRUE(net::repairCosts(&b, prices));
        EXPECT_EQ(std::vector<int16_t>(prices.normalCost, prices.normalCost + 4),
                  std::vector<int16_t>(c.normal.begin(), c.normal.end()));
        EXPECT_EQ(std::vector<int16_t>(prices.fastCost, prices.fastCost + 4),
                  std::vector<int16_t>(c.fast.begin(), c.fast.end()));
        // The times are the same in every case: neither the damage nor the upgrade shortens a
        // repair.
        EXPECT_EQ(prices.normalTime, 90);
        EXPECT_EQ(prices.fastTime, 45);
    }
}

TEST_F(RepairWindowTest, ABuildingWithoutHitPointsOffersNoRepair) {
    // It is the maximum of 0 that rules a repair out, as no share of damage can be worked out from
    // it; 0 of 100 is still repairable at full cost.
    world::Building& b = damaged("BREP", {300, 0, 0, 0}, 0, 0);
    net::RepairPrices prices;
    EXPECT_FALSE(net::repairCosts(&b, prices));
    EXPECT_EQ(prices.normalCost[0], 1000);  // the defaults stay
    ui::RepairWindow* w = open(b);
    ASSERT_NE(w, nullptr);
    // The stock of 10000 would cover even the default price of 1000, so the options are off
    // because no price could be found.
    EXPECT_EQ(w->normalAvailable, 0);
    EXPECT_EQ(w->fastAvailable, 0);
    w->draw(-1, -1, -1, -1);
    slot().buttonDown(event(kPress, w->x + 200, w->y + 100));
    EXPECT_TRUE(sent274().empty());
}

TEST_F(RepairWindowTest, AClickSendsTheNormalRepairWithItsExactBytes) {
    game::controlState().localSide = 1;
    // Side 0 keeps its 10000, so the fast option being off below also shows that the window looks
    // at side 1's stock.
    stock(100, 100, 100, 100, 1);
    world::Building& b = damaged("BREP", {300, 0, 0, 0}, 500, 1000, 1, 2005);
    ui::RepairWindow* w = open(b);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->normalAvailable, 1);
    EXPECT_EQ(w->fastAvailable, 0);  // 150 wanted, 100 held
    slot().buttonDown(event(kPress, w->x + 200, w->y + 100));
    // Numbers go low byte first: 0xD5 0x07 is the id 2005, 0xF4 0x01 is 500, here equal to both
    // the hit points left and those lost, 0x5A is the 90 of the normal time, and 0x4B is the price
    // of 75, followed by three zero prices.
    const std::vector<uint8_t> expected = {0xD5, 0x07, 0, 0, 0x01, 0, 0, 0, 0xF4, 0x01,
                                           0x5A, 0,    0x4B, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(sent274().size(), 1u);
    EXPECT_EQ(sent274()[0], expected);
    // The press sends the command and marks the option; the window stays until the release closes
    // it.
    EXPECT_EQ(w->chosen, 1);
    slot().buttonUp(event(kRelease, w->x + 200, w->y + 100));
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
}

TEST_F(RepairWindowTest, OptionsBeyondTheStockOrUnderRepairAreOffAndKeysDoNothing) {
    stock(100, 100, 100, 100);
    world::Building& b = damaged("BREP", {300, 0, 0, 0}, 500, 1000);
    ui::RepairWindow* w = open(b);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->normalAvailable, 1);
    EXPECT_EQ(w->fastAvailable, 0);  // 150 wanted, 100 held
    // This point is in the fast option's row, but an option that is off doesn't count as hit.
    EXPECT_EQ(w->repairOptionAt(w->x + 200, w->y + 250), -1);
    slot().key(event(kKey, 0, 0, ui::actionKeyCode(0)));  // the fast key: handled, nothing sent
    EXPECT_TRUE(sent274().empty());
    EXPECT_EQ(ui::openPopupWindow(), w);

    // A repair under way: both off, the countdown once a second.
    services.time = 10000;
    b.startRepair(500, 0, 90);
    // The window looks at its building again after a full second, so the tick needs this step to
    // see the repair.
    clock_.advance(1000);
    slot().tick(event(kTick, 0, 0));
    EXPECT_EQ(w->normalAvailable, 0);
    EXPECT_EQ(w->fastAvailable, 0);
    // The repair began at 10000 and lasts 90 seconds, to 100000; at 40500 there are 59.5 seconds
    // left, shown as 59.
    services.time = 40500;
    EXPECT_EQ(w->repairSecondsLeft(), 59);
    w->draw(-1, -1, -1, -1);
    // The normal key this time: the stock still covers its price, so the repair under way is what
    // stops it.
    slot().key(event(kKey, 0, 0, ui::actionKeyCode(1)));
    EXPECT_TRUE(sent274().empty());
}

TEST_F(RepairWindowTest, TheWindowClosesWhenItsBuildingIsGone) {
    world::Building& b = damaged("BREP", {300, 0, 0, 0}, 500, 1000);
    ASSERT_NE(open(b), nullptr);
    // Only the registry's entry goes; the window must find its building by id and close when the
    // lookup fails.
    registry().clearIdObject(b.id);
    ui::openPopupWindow()->checkSubject();
    EXPECT_EQ(ui::openPopupWindow(), nullptr);
}

// The demo pictures drawn: the background, and each option's picture in its row and in the
// column of its availability.
class RepairPixels : public RepairWindowTest {
protected:
    void SetUp() override {
        RepairWindowTest::SetUp();
        std::vector<std::string> codes = datakit::productionWindowSpriteCodes();
        codes.push_back("EMDC");
        // One sprite code comes from the popup writer and the rest from the production window's,
        // so the callback picks the source by code.
        ASSERT_NO_FATAL_FAILURE(sprites.open(codes, [](const std::string& code) {
            return code == "EMDC" ? datakit::demoPopupSpriteEntries(code) : datakit::productionWindowSpriteEntries(code);
        }));
    }
    void TearDown() override {
        // The window must be gone before the sprites it draws with are closed; the base class then
        // closes an already empty slot.
        slot().closePopup();
        sprites.close();
        RepairWindowTest::TearDown();
    }
    uint16_t colour(const char* code, uint8_t index) { return sprites.colour(code, index); }

    popuptest::PopupSpriteHarness sprites;
};

TEST_F(RepairPixels, EachOptionShowsItsRowInTheColumnOfItsAvailability) {
    stock(100, 100, 100, 100);
    world::Building& b = damaged("BREP", {300, 0, 0, 0}, 500, 1000);
    ui::RepairWindow* w = open(b);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->normalAvailable, 1);
    ASSERT_EQ(w->fastAvailable, 0);
    w->draw(-1, -1, -1, -1);
    EXPECT_EQ(sprites.backPixel(w->x + 30, w->y + 30), colour("EMDR", datakit::kPopupPanelIndex));
    // The fill table is indexed by row, then column: the normal option is row 0 and available,
    // column 0, while the fast one is row 1 and unavailable, column 1. Ten pixels in from the
    // corner lands on the picture's fill.
    EXPECT_EQ(sprites.backPixel(w->x + 71 + 10, w->y + 72 + 10), colour("EMDF", datakit::kRepairOptionFill[0][0]));
    EXPECT_EQ(sprites.backPixel(w->x + 71 + 10, w->y + 207 + 10), colour("EMDF", datakit::kRepairOptionFill[1][1]));
}

}  // namespace
