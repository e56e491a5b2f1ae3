// The tribute window: its parts, the three choices, the stock check, the 291 it sends (its exact
// bytes, guaranteed), the stock taken at once, the receivers offered and the close after a send.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "ui/card_services.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"
#include "ui/popup_fixture.h"
#include "ui/tribute_window.h"

namespace {

constexpr int kPress = 1, kRelease = 2, kKey = 5, kEscape = 27;

// Stands in for the game screen services and records each command in the order sent. The payload
// is copied, so the bytes can be checked after the call has returned.
class SentCommands : public ui::GameScreenServices {
public:
    struct Sent {
        uint16_t code;
        std::vector<uint8_t> bytes;
    };
    void sendGameCommand(uint16_t code, const uint8_t* payload, uint32_t length) override {
        sent.push_back({code, std::vector<uint8_t>(payload, payload + length)});
    }
    std::vector<Sent> sent;
};

class TributeWindowTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        game::resetGameRulesState();
        ui::setGameScreenServices(&services_);
        game::localPlayer() = 1;
        // Sides 2 and 5 stay inactive, which together with the local side and side 4, marked out
        // below, gives a receiver of each refused kind.
        for (int side : {0, 1, 3, 4}) game::playerHeader(side).active = 1;
        game::sideGameState(4).out = 1;
    }
    void TearDown() override {
        // The window is closed while the services are still set, and the pointer to services_ is
        // cleared before that member is destroyed.
        slot().closePopup();
        ui::setGameScreenServices(nullptr);
        game::resetGameRulesState();
        game::localPlayer() = 0;
        ui::resetGameScreen();
        PopupFixture::TearDown();
    }
    // Returns null when no popup is open or it is of another type, so callers check the result
    // before using it.
    ui::TributeWindow* open() {
        ui::cardServices().openTributeWindow();
        return dynamic_cast<ui::TributeWindow*>(ui::openPopupWindow());
    }
    // Presses and releases at a point relative to the window.
    void click(ui::TributeWindow& w, int rx, int ry) {
        slot().buttonDown(event(kPress, w.x + rx, w.y + ry));
        slot().buttonUp(event(kRelease, w.x + rx, w.y + ry));
    }
    // Clicks one row in each column; -1 leaves a column alone. Rows are 27, 46 and 35 pixels
    // apart, so amount 2 is clicked at 140 + 54 = 194.
    void pick(ui::TributeWindow& w, int amount, int resource, int player) {
        if (amount >= 0) click(w, 100, 140 + 27 * amount);
        if (resource >= 0) click(w, 170, 140 + 46 * resource);
        if (player >= 0) click(w, 300, 120 + 35 * player);
    }
    // The point lies in part 16, the one that sends the tribute.
    void summary(ui::TributeWindow& w) { click(w, 200, 350); }

    SentCommands services_;
};

TEST_F(TributeWindowTest, PartsAndThePlaceByScreenWidth) {
    ui::TributeWindow* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 320);
    EXPECT_EQ(w->y, 12);
    EXPECT_EQ(w->width, 450);
    EXPECT_EQ(w->height, 431);
    // Points are relative to the window and probe edges and gaps, such as 121 just above part 6
    // and 122 on it. Amounts count from part 0, resources from 6 and receivers from 10; -1 means
    // no part.
    const struct {
        int rx, ry, part;
    } cases[] = {{100, 140, 0},   {100, 265, 5},  {75, 140, -1},  {123, 140, -1}, {170, 122, 6},
                 {170, 121, -1},  {170, 300, 9},           {300, 108, 10}, {300, 143, -1}, {300, 220, 13},
                 {300, 248, -1},  {300, 157, -1},          {200, 337, 16}, {200, 370, -1}, {10, 10, -1}};
    for (const auto& c : cases) EXPECT_EQ(w->hitTest(w->x + c.rx, w->y + c.ry), c.part) << c.rx << "," << c.ry;
    // Side 1 is the local player, 2 and 5 take no part, 4 is out of the game.
    for (int side = 0; side < 6; ++side) EXPECT_EQ(ui::tributeReceiverSelectable(side), side == 0 || side == 3) << side;
    build(1600);
    // This window is constructed after the screen is built at 1600, so it takes the place for that
    // width.
    ui::TributeWindow wide;
    EXPECT_EQ(wide.x, 1000);
    EXPECT_EQ(wide.y, 350);
}

TEST_F(TributeWindowTest, MissingChoicesAndAShortStockSendNothing) {
    // 150 lies between the two amounts tried below: 200 is refused and 100 goes through.
    game::playerResources(1)[3] = 150;
    ui::TributeWindow* w = open();
    ASSERT_NE(w, nullptr);
    const struct {
        int amount, resource, player;
    } partial[] = {{1, 2, -1}, {1, -1, 0}, {-1, 2, 0}};
    for (const auto& c : partial) {
        // The same window stays open for all three cases, so a choice left from one could complete
        // the next.
        w->amountChoice = w->resourceChoice = w->receiver = -1;
        pick(*w, c.amount, c.resource, c.player);
        summary(*w);
        EXPECT_TRUE(services_.sent.empty());
        EXPECT_EQ(ui::openPopupWindow(), w) << "stays open";
    }
    pick(*w, 2, 2, 0);  // 200 of resource 2, which is stock 3
    summary(*w);
    EXPECT_TRUE(services_.sent.empty()) << "150 in stock";
    EXPECT_EQ(game::playerResources(1)[3], 150);
    EXPECT_EQ(w->amountChoice, 2) << "the choices stay";
    // Only the amount changes; resource and receiver are still those picked before the refused
    // send.
    pick(*w, 1, -1, -1);  // 100
    // The press alone sends. The release is given separately below, because it closes the window.
    slot().buttonDown(event(kPress, w->x + 200, w->y + 350));
    ASSERT_EQ(services_.sent.size(), 1u);
    EXPECT_EQ(services_.sent[0].code, 291);
    // Three 16-bit values, low byte first: resource 2, amount 100 and receiver 0.
    EXPECT_EQ(services_.sent[0].bytes, (std::vector<uint8_t>{0x02, 0x00, 0x64, 0x00, 0x00, 0x00}));
    EXPECT_EQ(game::playerResources(1)[3], 50) << "paid at once";
    EXPECT_EQ(w->sentNotice, 1);
    EXPECT_EQ(w->amountChoice, -1);
    EXPECT_EQ(w->closeOnRelease, 1);
    // The point 5,5 lies outside the window, whose corner is at 320,12.
    slot().buttonUp(event(kRelease, 5, 5));
    EXPECT_EQ(ui::openPopupKind(), -1) << "the next release anywhere closes it";
}

TEST_F(TributeWindowTest, TheCommandCarriesTheChoiceAsShown) {
    // Resource choices 2 and 3 are crossed with the stock: choice 3 is paid from stock 2. The
    // command carries the choice, not the stock index.
    game::playerResources(1)[2] = 400;
    EXPECT_EQ(ui::packTribute({2, 100, 3}), (std::array<uint8_t, 6>{0x02, 0x00, 0x64, 0x00, 0x03, 0x00}));
    ui::TributeWindow* w = open();
    ASSERT_NE(w, nullptr);
    pick(*w, 3, 3, 3);
    slot().buttonDown(event(kPress, w->x + 200, w->y + 350));
    ASSERT_EQ(services_.sent.size(), 1u);
    // Amount choice 3 is 300, or 0x012C, sent as 2C 01. The stock of 400 drops to 100.
    EXPECT_EQ(services_.sent[0].bytes, (std::vector<uint8_t>{0x03, 0x00, 0x2C, 0x01, 0x03, 0x00}));
    EXPECT_EQ(game::playerResources(1)[2], 100) << "choice 3 is stock 2";
}

TEST_F(TributeWindowTest, UnselectableReceiversAndTheCloseWays) {
    ui::TributeWindow* w = open();
    ASSERT_NE(w, nullptr);
    for (int side : {1, 2, 4, 5}) {
        pick(*w, -1, -1, side);
        EXPECT_EQ(w->receiver, -1) << side;
    }
    // The window is 450 by 431, so this relative point is outside it.
    click(*w, 600, 600);
    EXPECT_EQ(ui::openPopupWindow(), w) << "a click outside leaves it open";
    slot().key(event(kKey, 0, 0, 'a'));
    EXPECT_EQ(ui::openPopupWindow(), w);
    slot().key(event(kKey, 0, 0, kEscape));
    EXPECT_EQ(ui::openPopupKind(), -1);
    // Escape closed the first window, so the pointer has to be fetched again from a newly opened
    // one.
    w = open();
    ASSERT_NE(w, nullptr);
    click(*w, 220, 380);  // the close button
    EXPECT_EQ(ui::openPopupKind(), -1);
}

}  // namespace
