// The exchange window: the amounts an exchange gives and receives near the take resource's
// limit, the exact take and add commands by button and by Enter, the choices kept across
// windows, the choice areas' edges, and no exchange at rate 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_rules_state.h"
#include "net/control_authority.h"
#include "platform/clock.h"
#include "rules/resources.h"
#include "ui/exchange_window.h"
#include "ui/map_action_fixture.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

constexpr int kPress = 1, kRelease = 2, kKey = 5;
constexpr int kEscape = 27, kEnter = 13;
constexpr int kSide = 1;

// For a key event the key code travels in control, and the position stays 0, 0.
ui::InterfaceEvent event(int kind, int x, int y, int control = 0) {
    ui::InterfaceEvent e;
    e.kind = kind;
    e.x = e.relativeX = x;
    e.y = e.relativeY = y;
    e.control = control;
    return e;
}

using Bytes = std::vector<uint8_t>;

// The rules, local side, limits, resources and window choices live outside the fixture, so a test
// that left them changed would affect the next one.
class ExchangeWindowTest : public testsupport::MapActionTest {
protected:
    void SetUp() override {
        MapActionTest::SetUp();
        savedRules_ = game::gameRulesValues();
        savedLocal_ = game::controlState().localSide;
        game::controlState().localSide = kSide;
        savedLimits_ = rules::resourceLimits(kSide);
        for (int r = 0; r < 4; ++r) game::playerResources(kSide)[r] = 0;
        // ChoicesAreKeptForTheNextWindow relies on this reset: its first window must show no give
        // or take choice.
        ui::exchangeChoices() = {};
    }
    // The popup closes first, while the base fixture's view is still there; the base teardown runs
    // last.
    void TearDown() override {
        slot().closePopup();
        rules::resourceLimits(kSide) = savedLimits_;
        for (int r = 0; r < 4; ++r) game::playerResources(kSide)[r] = 0;
        game::controlState().localSide = savedLocal_;
        game::gameRulesValues() = savedRules_;
        ui::exchangeChoices() = {};
        MapActionTest::TearDown();
    }
    view::PopupSlot& slot() { return view_.overlays().popup(); }
    // Gives null when the open popup is not an exchange window, so callers assert on the result
    // before using it.
    ui::ExchangeWindow* open(int rate, bool closeAfter = false) {
        ui::openExchangeWindow("Trade", rate, closeAfter);
        return dynamic_cast<ui::ExchangeWindow*>(ui::openPopupWindow());
    }
    // rx and ry count from the window's top left corner. Press and release fall on the same point.
    void clickAt(const ui::PopupWindow& w, int rx, int ry) {
        slot().buttonDown(event(kPress, w.x + rx, w.y + ry));
        slot().buttonUp(event(kRelease, w.x + rx, w.y + ry));
    }
    // Give button, take button and amount index as a player clicks them.
    void choose(const ui::ExchangeWindow& w, int give, int take, int amountIndex) {
        // give, take and amountIndex are positions on the window, not resource numbers. Each click
        // lands inside its area: give 3 is y 268, within the 258 to 303 that AreaEdges expects for
        // choice 3.
        clickAt(w, 150, 130 + 46 * give);
        clickAt(w, 260, 130 + 46 * take);
        clickAt(w, 60, 140 + 27 * amountIndex);
    }
    // Keeps the sending order and drops other commands, so tests can check which of 510 and 509
    // went first.
    std::vector<std::pair<uint16_t, Bytes>> sentResources() const {
        std::vector<std::pair<uint16_t, Bytes>> out;
        for (const auto& c : services.sent)
            if (c.first == 509 || c.first == 510) out.push_back(c);
        return out;
    }

    game::GameRulesValues savedRules_;
    int16_t savedLocal_ = 0;
    rules::ResourceLimits savedLimits_;
};

TEST_F(ExchangeWindowTest, AmountsNearTheLimit) {
    struct Case {
        const char* name;
        int amountIndex, give, take, heldGive, heldTake, limit, rate;
        int gives, receives;
    };
    // The amount given is cut to what is held and to what the remaining room can take at the rate.
    // Near the limit, 1000 - 980 leaves room for 20, and at rate 50 that is 40 given, though 200
    // was chosen and 1000 is held.
    const Case cases[] = {
        {"holding less than the amount", 2, 0, 3, 120, 0, 1000, 50, 120, 60},
        {"near the take limit", 2, 0, 1, 1000, 980, 1000, 50, 40, 20},
        {"holding nothing", 2, 0, 1, 0, 0, 1000, 50, 0, 0},
        {"the whole amount", 5, 2, 0, 900, 100, 1000, 80, 500, 400},
        {"already past the limit", 2, 0, 1, 500, 1100, 1000, 50, 0, 0},
        {"rate 0", 2, 0, 1, 500, 0, 1000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::playerResources(kSide)[ui::exchangeResourceOf(c.give)] = static_cast<int16_t>(c.heldGive);
        game::playerResources(kSide)[ui::exchangeResourceOf(c.take)] = static_cast<int16_t>(c.heldTake);
        rules::resourceLimits(kSide).limits[ui::exchangeResourceOf(c.take)] = static_cast<int16_t>(c.limit);
        ui::ExchangeWindow* w = open(c.rate);
        ASSERT_NE(w, nullptr);
        choose(*w, c.give, c.take, c.amountIndex);
        EXPECT_EQ(w->exchangeAmount(), c.gives);
        EXPECT_EQ(w->exchangeAmount() * c.rate / 100, c.receives);
        slot().closePopup();
        // Cases use different resources, so amounts and limits left from one case would change the
        // next.
        for (int r = 0; r < 4; ++r) game::playerResources(kSide)[r] = 0;
        rules::resourceLimits(kSide) = savedLimits_;
    }
}

TEST_F(ExchangeWindowTest, ButtonAndEnterSendTheSameTakeAndAdd) {
    // Only 120 of the chosen 200 is held, so 120 (0x78) is taken and 120 * 50 / 100 = 60 (0x3C) is
    // added. The low byte comes first, and the first two bytes hold side 1.
    const Bytes take = {0x01, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes add = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00};
    for (bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "button");
        services.sent.clear();
        game::playerResources(kSide)[0] = 120;
        ui::ExchangeWindow* w = open(50);
        ASSERT_NE(w, nullptr);
        choose(*w, 0, 2, 2);  // r0 -> r3 (the third button), 200
        ASSERT_TRUE(w->possible);
        if (byEnter)
            slot().key(event(kKey, 0, 0, kEnter));
        else
            clickAt(*w, 220, 345);
        const auto sent = sentResources();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].first, 510);
        EXPECT_EQ(sent[0].second, take);
        EXPECT_EQ(sent[1].first, 509);
        EXPECT_EQ(sent[1].second, add);
        // After the button, leaving the window closes it; Enter leaves it open either way.
        slot().pointerMove(event(0, w->x - 5, w->y - 5));
        // One comparison covers both passes: the exchange window must still be open after Enter
        // and must be gone after the button.
        EXPECT_EQ(ui::openPopupKind() == ui::kPopupExchange, byEnter);
        slot().closePopup();
    }
}

TEST_F(ExchangeWindowTest, ClosesAfterExchangeWhenAskedAndSendsNothingAtRateZero) {
    game::playerResources(kSide)[0] = 300;
    ui::ExchangeWindow* w = open(60, true);
    ASSERT_NE(w, nullptr);
    choose(*w, 0, 1, 0);
    // The same key left the window open in the test above; here closeAfter is true.
    slot().key(event(kKey, 0, 0, kEnter));
    EXPECT_EQ(sentResources().size(), 2u);
    EXPECT_EQ(ui::openPopupKind(), -1);

    services.sent.clear();
    w = open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->possible);  // the choices were kept
    // possible is true even at rate 0, so the click does reach the exchange, which must itself
    // refuse to send.
    clickAt(*w, 220, 345);
    EXPECT_TRUE(sentResources().empty());
    // Each call breaks one condition: rate 0, a negative amount, 301 when 300 was put in resource
    // 0, and resource 4 when the indices run from 0 to 3.
    EXPECT_FALSE(ui::exchangeResources(kSide, 0, 1, 50, 0));
    EXPECT_FALSE(ui::exchangeResources(kSide, 0, 1, -5, 50));
    EXPECT_FALSE(ui::exchangeResources(kSide, 0, 1, 301, 50));
    EXPECT_FALSE(ui::exchangeResources(kSide, 4, 1, 50, 50));
    EXPECT_TRUE(sentResources().empty());
}

TEST_F(ExchangeWindowTest, ChoicesAreKeptForTheNextWindow) {
    ui::ExchangeWindow* w = open(50);
    ASSERT_NE(w, nullptr);
    // The first window of a run has only the amount 200 chosen, so no exchange is possible.
    EXPECT_EQ(w->give, -1);
    EXPECT_EQ(w->take, -1);
    EXPECT_EQ(w->amountIndex, 2);
    EXPECT_EQ(w->amount, 200);
    EXPECT_FALSE(w->possible);
    // The clicks below use the same pointer, so this Enter must not close the window.
    slot().key(event(kKey, 0, 0, kEnter));
    choose(*w, 1, 2, 4);
    // All resources are 0 here, so possible depends on the choices made and not on what is held.
    EXPECT_TRUE(w->possible);
    clickAt(*w, 220, 345);  // stores the choices
    slot().key(event(kKey, 0, 0, kEscape));
    EXPECT_EQ(ui::openPopupKind(), -1);
    // Escape closed the old window, so w has to be set again before it is read.
    w = open(50);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->give, 1);
    EXPECT_EQ(w->take, 2);
    EXPECT_EQ(w->amountIndex, 4);
    EXPECT_EQ(w->amount, 400);
}

TEST(ExchangeChoiceAt, AreaEdges) {
    struct Case {
        int x, y, choice;
    };
    // Choices 0 to 3 are the give buttons, 4 to 7 the take buttons, 8 to 13 the amounts, and -1 is
    // outside them all. Both edges belong to an area: x 143 and 213 hit, 142 and 214 miss. The
    // first amount row is 28 high (130 to 157), the second 27 (158 to 184).
    const Case cases[] = {
        {143, 120, 0}, {213, 165, 0}, {213, 166, 1}, {143, 211, 1}, {143, 212, 2}, {143, 258, 3}, {143, 303, 3},
        {143, 304, -1}, {142, 130, -1}, {214, 130, -1}, {143, 119, -1},
        {244, 120, 4}, {243, 120, -1}, {325, 303, 7}, {326, 200, -1},
        {48, 130, 8}, {119, 157, 8}, {48, 158, 9}, {48, 184, 9}, {48, 185, 10}, {48, 238, 11}, {48, 265, 12},
        {48, 266, 13}, {48, 292, 13}, {48, 293, -1}, {120, 140, -1}, {47, 140, -1}, {48, 129, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::exchangeChoiceAt(c.x, c.y), c.choice) << c.x << "," << c.y;
}

}  // namespace
