// The command card's presses: by icon (a disabled button is no press, a button without a handler
// still counts), by position (in ability-button mode the ability buttons take it), and the key
// trigger of the pressed button's icon when the scenario has triggers; the button under a point.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_setup.h"
#include "ui/card_services.h"
#include "ui/command_card.h"
#include "ui/control_panel.h"
#include "ui/game_screen_services.h"

namespace {

std::vector<int> pressed;
void recordPress(int position) { pressed.push_back(position); }

class TriggerServices : public ui::GameScreenServices {
public:
    bool triggerSetExists() const override { return triggers; }
    void fireKeyTrigger(int key) override { fired.push_back(key); }
    bool triggers = true;
    std::vector<int> fired;
};

class AbilityButtons : public ui::CardServices {
public:
    void pressAbilityButton(int position) override { positions.push_back(position); }
    std::vector<int> positions;
};

class CommandCardPresses : public ::testing::Test {
protected:
    void SetUp() override {
        ui::clearCommandCard();
        pressed.clear();
        ui::setGameScreenServices(&screen);
        ui::setCardServices(&abilities);
    }
    void TearDown() override {
        ui::clearCommandCard();
        ui::setGameScreenServices(nullptr);
        ui::setCardServices(nullptr);
    }
    TriggerServices screen;
    AbilityButtons abilities;
};

TEST_F(CommandCardPresses, PressesByIcon) {
    ui::setCardButton(1, recordPress, 7, false);  // disabled
    ui::setCardButton(4, nullptr, 9, true);       // no handler
    ui::setCardButton(6, recordPress, 7, true);
    ui::setCardButton(8, recordPress, 7, true);   // a second button of the icon
    const struct {
        const char* name;
        int16_t icon;
        bool result;
        std::vector<int> presses;
        std::vector<int> triggers;
    } cases[] = {
        {"first enabled button of the icon", 7, true, {6}, {7}},
        {"no handler counts as pressed", 9, true, {}, {}},
        {"no such icon", 12, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        screen.fired.clear();
        EXPECT_EQ(ui::pressCardButtonByIcon(c.icon), c.result);
        EXPECT_EQ(pressed, c.presses);
        EXPECT_EQ(screen.fired, c.triggers);
    }
    ui::setCardButton(6, recordPress, 7, false);
    ui::setCardButton(8, recordPress, 7, false);
    pressed.clear();
    EXPECT_FALSE(ui::pressCardButtonByIcon(7));
    EXPECT_TRUE(pressed.empty());
}

TEST_F(CommandCardPresses, PressesByPositionAndInAbilityButtonMode) {
    ui::setCardButton(0, recordPress, 3, true);
    ui::setCardButton(1, recordPress, 4, false);
    ui::setCardButton(2, nullptr, 5, true);
    ui::setCardButton(9, recordPress, 6, true);  // no such position: ignored
    EXPECT_TRUE(ui::pressCardButtonAt(0));
    EXPECT_FALSE(ui::pressCardButtonAt(1));
    EXPECT_FALSE(ui::pressCardButtonAt(2));
    EXPECT_FALSE(ui::pressCardButtonAt(-1));
    EXPECT_FALSE(ui::pressCardButtonAt(9));
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_EQ(screen.fired, std::vector<int>{3});

    // Without triggers no key trigger fires.
    screen.triggers = false;
    EXPECT_TRUE(ui::pressCardButtonAt(0));
    EXPECT_EQ(screen.fired, std::vector<int>{3});

    // Ability-button mode: every position goes to the ability buttons, the card's handlers rest.
    ui::commandCard().abilityButtonMode = true;
    pressed.clear();
    EXPECT_TRUE(ui::pressCardButtonAt(1));
    EXPECT_TRUE(ui::pressCardButtonAt(0));
    EXPECT_EQ(abilities.positions, (std::vector<int>{1, 0}));
    EXPECT_TRUE(pressed.empty());
}

TEST_F(CommandCardPresses, ButtonUnderAPoint) {
    ui::ControlPanel panel;
    panel.cardRect = {649, 453, 134, 134};
    for (int b = 0; b < ui::kCardButtons; ++b) ui::setCardButton(b, recordPress, static_cast<int16_t>(b + 1), true);
    ui::setCardButton(4, recordPress, 5, false);
    ui::setCardButton(8, nullptr, 0, false);
    const struct {
        const char* name;
        int x, y;
        bool any;
        int button;
    } cases[] = {
        {"top left corner", 649, 453, false, 0},
        {"left of the card", 648, 453, false, -1},
        {"above the card", 649, 452, false, -1},
        {"last pixel of button 0", 693, 497, false, 0},
        {"seam to button 1", 694, 453, false, 1},
        {"seam to button 3", 649, 498, false, 3},
        {"right edge outside", 783, 460, false, -1},
        {"bottom edge outside", 660, 587, false, -1},
        {"last column and row inside", 782, 586, true, -1},  // button 8 has no icon
        {"button 7", 738, 586, false, 7},
        {"disabled button", 700, 500, false, -1},
        {"disabled button with any", 700, 500, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::cardButtonAt(panel, c.x, c.y, c.any), c.button);
    }
    // While a victory or defeat sequence runs, no point has a button.
    game::gameOverFlag() = 1;
    EXPECT_EQ(ui::cardButtonAt(panel, 649, 453, true), -1);
    EXPECT_EQ(ui::cardButtonAt(panel, 700, 500, true), -1);
    game::gameOverFlag() = 0;
}

}  // namespace
