// The victory conditions window: its size from its lines, the briefing of a condition from the
// language's "Victory.cfg", the pages turned and closed, the pause of a single-player game only,
// the frame colours and the openers (the battle's start skips an empty window and the tutorial,
// the key opens it always).
#include <gtest/gtest.h>

#include <string>

#include "core/game_clock.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "support/temp_folder.h"
#include "ui/game_screen.h"
#include "ui/popup_fixture.h"
#include "ui/victory_conditions_window.h"

namespace {

// The first three are event kinds, given to event() as its first argument; the last two are
// character codes, given as its last.
constexpr int kPress = 1, kRelease = 2, kKey = 5, kEscape = 27, kEnter = 13;

// Options, game mode, clock and the open popup are global, so each test starts from the state set
// here and TearDown puts back whatever a test may have changed.
class VictoryWindowTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        savedClock_ = core::gameClock();
        game::gameOptions() = game::GameOptions{};
        // With the default options this leaves the condition list empty; a test that needs a line
        // sets 0.
        game::gameOptions().reserved22 = 5;  // no goal shown
        // A running speed other than 0, so that a pause (0) and a resume (back to 3) can both be
        // seen.
        core::gameClock().speed = 3;
    }
    void TearDown() override {
        // Closing a window that paused the game writes the clock's speed, so it has to come before
        // the saved clock is put back.
        slot().closePopup();
        game::gameOptions() = game::GameOptions{};
        game::gameMode() = game::kSinglePlayer;
        core::gameClock() = savedClock_;
        ui::resetGameScreen();
        PopupFixture::TearDown();
    }
    // Null when the open popup is of another type; the tests check the opener's result before they
    // use this without a check.
    ui::VictoryWindow* window() { return dynamic_cast<ui::VictoryWindow*>(ui::openPopupWindow()); }

    testsupport::TempFolder folder_;
    // Declared after folder_ because it needs its path, and therefore destroyed before it.
    testsupport::ScopedWorkingFolder inFolder_{folder_.path()};
    core::GameClock savedClock_;
};

TEST_F(VictoryWindowTest, SizesItselfToItsLinesAndCutsLongConditions) {
    game::GameOptions& options = game::gameOptions();
    for (uint8_t& on : options.optionSwitch) on = 1;
    options.reserved22 = 2;
    ui::VictoryWindow w;
    EXPECT_EQ(w.conditionCount, 8);
    EXPECT_EQ(w.hasConditions, 1);
    EXPECT_EQ(w.page, 1) << "no briefing: the conditions at once";
    w.addBriefingLine("First");
    w.addBriefingLine("Second");
    w.fitToTexts();
    EXPECT_EQ(w.height, 265);
    // Centred in 1056 and raised by 75: (1056 - 265) / 2 is 395 in whole numbers, which puts the
    // window at 320.
    EXPECT_EQ(w.y, (1056 - 265) / 2 - 75);
    // The eight conditions fill indexes 0 to 7, so this line lands at index 8, where 63 of its 100
    // characters are kept.
    w.addConditionLine(std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(w.conditions[8]), std::string(63, 'x'));
}

TEST_F(VictoryWindowTest, ACondition3BriefingComesFromTheLanguagesVictoryCfg) {
    // Keys carry the condition and the line, two digits each. Reading stops at the first gap, so
    // Text03 is not reached without a Text02, and the Victory04 line belongs to another condition.
    folder_.write("English/Victory.cfg",
                  "[Victory03_Text00] Hold the keep.\n[Victory03_Text01] For ten minutes.\n"
                  "[Victory03_Text03] Never read: line 2 is missing.\n[Victory04_Text00] Another condition.\n");
    game::gameOptions().victoryCondition = 3;
    ui::VictoryWindow w;
    ASSERT_EQ(w.briefingCount, 2);
    EXPECT_STREQ(w.briefing[0], "Hold the keep.");
    EXPECT_STREQ(w.briefing[1], "For ten minutes.");
    EXPECT_EQ(w.page, 0);
    // The file has no Victory09 key, which gives an empty briefing and not an error.
    game::gameOptions().victoryCondition = 9;
    ui::VictoryWindow none;
    EXPECT_EQ(none.briefingCount, 0);
}

TEST_F(VictoryWindowTest, TurnsItsPageThenClosesAndPausesOnlyASinglePlayerGame) {
    game::gameOptions().reserved22 = 0;  // one condition line
    ASSERT_NE(ui::openVictoryConditionsWindow(true), nullptr);
    // The folder holds no Victory.cfg, so the window opened on its conditions; a line is added and
    // the page set back to have one to turn.
    window()->addBriefingLine("Briefing");
    window()->page = 0;
    EXPECT_EQ(core::gameClock().speed, 0);
    slot().key(event(kKey, 0, 0, 'a'));
    EXPECT_EQ(window()->page, 0) << "other keys are taken and do nothing";
    slot().key(event(kKey, 0, 0, kEnter));
    EXPECT_EQ(window()->page, 1);
    // The conditions are the last page, so this click closes the window where Enter above only
    // turned it.
    slot().buttonDown(event(kPress, 1, 1));
    slot().buttonUp(event(kRelease, 1, 1));
    EXPECT_EQ(ui::openPopupKind(), -1);
    EXPECT_EQ(core::gameClock().speed, 3) << "resumed";

    // Paused by the player: still paused after it closes. Multiplayer: never paused.
    core::gameClock().speed = 0;
    ASSERT_NE(ui::openVictoryConditionsWindow(true), nullptr);
    slot().key(event(kKey, 0, 0, kEscape));
    EXPECT_EQ(core::gameClock().speed, 0);
    core::gameClock().speed = 3;
    game::gameMode() = game::kMultiplayer;
    ASSERT_NE(ui::openVictoryConditionsWindow(true), nullptr);
    EXPECT_EQ(core::gameClock().speed, 3);
    slot().key(event(kKey, 0, 0, kEscape));
    EXPECT_EQ(ui::openPopupKind(), -1);
}

TEST_F(VictoryWindowTest, TheStartSkipsAnEmptyWindowAndTheTutorialTheKeyNot) {
    EXPECT_EQ(ui::openVictoryConditionsWindow(false), nullptr);
    EXPECT_EQ(core::gameClock().speed, 3);
    ASSERT_NE(ui::openVictoryConditionsWindow(true), nullptr);
    EXPECT_EQ(window()->page, 1);
    EXPECT_EQ(window()->conditionCount, 1) << "the line that says there are none";
    slot().closePopup();
    // Now there is a condition to show, so the null below can only come from the tutorial mode;
    // the same call succeeds once the mode is single player.
    game::gameOptions().reserved22 = 0;
    game::gameMode() = game::kTutorial;
    EXPECT_EQ(ui::openVictoryConditionsWindow(false), nullptr);
    game::gameMode() = game::kSinglePlayer;
    EXPECT_NE(ui::openVictoryConditionsWindow(false), nullptr);
}

TEST_F(VictoryWindowTest, FrameColoursPastSevenTakeColourZero) {
    // Colour 7 is black in its own right, while 8 and -1 lie outside the table and give the same
    // red as colour 0.
    const struct {
        int colour, red, green, blue;
    } cases[] = {{0, 200, 0, 0}, {3, 150, 0, 200}, {6, 125, 125, 125}, {7, 0, 0, 0}, {8, 200, 0, 0}, {-1, 200, 0, 0}};
    for (const auto& c : cases) {
        const ui::FrameColour f = ui::victoryFrameColour(c.colour);
        EXPECT_EQ(f.red, c.red) << c.colour;
        EXPECT_EQ(f.green, c.green) << c.colour;
        EXPECT_EQ(f.blue, c.blue) << c.colour;
    }
}

}  // namespace
