// The game over window: the end picture's leaving by a click (a second later), Escape (at once)
// and the timed victory conditions (at the first tick, or 20 seconds before a countdown's end),
// each leave run by the main loop once; the locked waiting window that ignores clicks and Escape.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/game_outcome.h"
#include "game/game_setup.h"
#include "platform/clock.h"
#include "ui/game_over_window.h"
#include "ui/game_screen.h"
#include "ui/popup_fixture.h"

namespace {

// Drives the end picture and the waiting window through the popup slot with made-up input events,
// and checks which outcomes reach the campaign's services. Input alone ends no game here: a leave
// is queued and carried out by ui::runDeferredScreenActions, so the tests send events first and
// then run frames. Time comes from a manual clock that moves only inside frames(), which makes the
// delays exact to its 50 ms steps.
constexpr int kPress = 1, kRelease = 2, kTick = 9, kKey = 5, kEscape = 27;

// Keeps one entry per endGame call, so comparing the whole list checks both the outcome (1 for
// EZDV, 0 for EZDD) and that it was reported once.
class Outcomes : public campaign::OutcomeServices {
public:
    void endGame(int outcome) override { ended.push_back(outcome); }
    std::vector<int> ended;
};

class GameOverWindowTest : public popuptest::PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        platform::setClock(&clock_);
        campaign::setOutcomeServices(&outcomes_);
        game::gameOptions().victoryCondition = 0;
    }
    void TearDown() override {
        // Runs any leave still queued while the recorder and the manual clock are installed; both
        // are members of the fixture and are detached next.
        ui::runDeferredScreenActions();
        campaign::setOutcomeServices(nullptr);
        platform::setClock(nullptr);
        game::gameOptions() = game::GameOptions{};
        ui::resetGameScreen();
        PopupFixture::TearDown();
    }
    // Null when no popup is open or the open one is of another type, so callers assert on the
    // result.
    ui::GameOverWindow* open(const char* picture) {
        ui::openEndPictureWindow(picture);
        return dynamic_cast<ui::GameOverWindow*>(ui::openPopupWindow());
    }
    // Any kind other than press, release and tick goes to the key handler, with control as the key
    // code.
    void send(int kind, int control = 0) {
        const ui::InterfaceEvent e = event(kind, 10, 10, control);
        if (kind == kPress) slot().buttonDown(e);
        else if (kind == kRelease) slot().buttonUp(e);
        else if (kind == kTick) slot().tick(e);
        else slot().key(e);
    }
    // The main loop's frames over a time.
    void frames(uint32_t ms) {
        // Actions run before each step and once more at the end: frames(100) runs them at 0, 50
        // and 100 ms.
        for (uint32_t t = 0; t < ms; t += 50) {
            ui::runDeferredScreenActions();
            clock_.advance(50);
        }
        ui::runDeferredScreenActions();
    }

    platform::ManualClock clock_{10000};
    Outcomes outcomes_;
};

TEST_F(GameOverWindowTest, TimedVictoryConditionsLeaveOnTheirTickOnce) {
    const struct {
        const char* name;
        int condition;
        const char* picture;
        int countdownSeconds;  // 0: none shown
        // Set against a 60 s countdown: 39999 leaves 20001 ms and the window stays, 40000 leaves
        // exactly 20000 ms and the defeat ends.
        int elapsedMs;
        std::vector<int> ended;
    } cases[] = {
        {"condition 4, defeat, no countdown", 4, "EZDD", 0, 0, {0}},
        {"condition 5, victory, no countdown", 5, "EZDV", 0, 0, {1}},
        {"condition 0 waits for the player", 0, "EZDD", 0, 0, {}},
        {"countdown: 20 s and 1 ms before its end", 5, "EZDD", 60, 39999, {}},
        {"countdown: 20 s before its end", 5, "EZDD", 60, 40000, {0}},
        {"countdown: a victory waits", 5, "EZDV", 60, 59000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(800);
        outcomes_.ended.clear();
        game::gameOptions().victoryCondition = static_cast<int16_t>(c.condition);
        if (c.countdownSeconds) {
            view_->overlays().countdown().startCountdown(c.countdownSeconds, -1);
            view_->overlays().countdown().setCountdownElapsed(c.elapsedMs);
        }
        ASSERT_NE(open(c.picture), nullptr);
        // Three ticks may still give only one outcome. The 100 ms of frames that follow are far
        // shorter than a click's one-second delay.
        for (int i = 0; i < 3; ++i) send(kTick);
        frames(100);
        EXPECT_EQ(outcomes_.ended, c.ended);
        EXPECT_EQ(ui::openPopupKind(), c.ended.empty() ? ui::kPopupGameOver : -1);
    }
}

TEST_F(GameOverWindowTest, AClickLeavesASecondLaterAndEscapeAtOnce) {
    ui::GameOverWindow* window = open("EZDV");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui::gameScreen().gameScreenState, 2) << "the game runs on under the end picture";
    send(kPress);
    send(kRelease);
    EXPECT_EQ(ui::openPopupKind(), -1);
    EXPECT_EQ(ui::gameScreen().gameScreenState, 2);
    // The clock stands 950 ms after the click here; the next frames run at 950, 1000 and 1050 ms,
    // so the leave falls due among them.
    frames(950);
    EXPECT_TRUE(outcomes_.ended.empty());
    frames(100);
    EXPECT_EQ(outcomes_.ended, std::vector<int>{1});

    outcomes_.ended.clear();
    ASSERT_NE(open("EZDD"), nullptr);
    send(kKey, kEscape);
    EXPECT_EQ(ui::openPopupKind(), -1);
    // The clock has not moved since the key, so this single run shows that Escape has no delay.
    ui::runDeferredScreenActions();
    EXPECT_EQ(outcomes_.ended, std::vector<int>{0});
    frames(2000);
    EXPECT_EQ(outcomes_.ended, std::vector<int>{0}) << "once";
}

TEST_F(GameOverWindowTest, TheLockedWaitingWindowIgnoresClicksAndEscape) {
    ASSERT_NE(ui::openStartWaitWindow(), nullptr);
    const ui::PopupWindow* window = ui::openPopupWindow();
    EXPECT_EQ(window->width, 330);
    EXPECT_EQ(window->height, 160);
    EXPECT_EQ(ui::gameScreen().gameScreenState, 0) << "the screen stands while the players gather";
    send(kPress);
    send(kRelease);
    send(kKey, kEscape);
    // Longer than the one-second delay, so a leave queued by the click would have shown up by now.
    frames(1500);
    EXPECT_EQ(ui::openPopupKind(), ui::kPopupGameOver);
    EXPECT_TRUE(outcomes_.ended.empty());
    slot().closePopup();
    EXPECT_EQ(ui::gameScreen().gameScreenState, 2);
}

}  // namespace
