// The demo conversation scenario played headless through the game's own start and trigger
// runtime: a second into the game its trigger opens the conversation window on the campaign
// archive's script, the game clock stands still while it is open, Enter walks the messages whose
// condition holds on the hero, and the end or Escape switches on the script's trigger switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/game_clock.h"
#include "core/user_folders.h"
#include "datakit/conversation_scenario.h"
#include "datakit/conversation_writer.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "game/game_setup.h"
#include "platform/files.h"
#include "rules/hero_record.h"
#include "support/game_start_harness.h"
#include "ui/conversation_script.h"
#include "ui/conversation_window.h"
#include "ui/game_screen.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"

namespace {

constexpr int kKeyEvent = 5, kEnter = 13, kEscape = 27;

class ConversationScenario : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness_.ready()) << harness_.error();
        savedHero_ = rules::currentHero();
    }
    void TearDown() override {
        rules::currentHero() = savedHero_;
        frontend::resetGameLifecycle();
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
    }

    // Starts the scenario for a hero of that race and closes the start window; the game then runs
    // up to the conversation's second.
    void start(int16_t race) {
        rules::HeroRecord& hero = rules::currentHero();
        hero.setName("Aldric");
        hero.setRace(race);
        hero.setHeroClass(0);
        harness_.fillRecords(testsupport::GameStartHarness::battleOf(2));
        ASSERT_TRUE(frontend::startScenarioGame(datakit::kConversationScenarioTitle));
        ASSERT_NE(campaign::triggerRuntime(), nullptr);
        ASSERT_EQ(campaign::triggerTable().count, 2);
        harness_.run(500);
        ASSERT_EQ(ui::openPopupKind(), ui::kPopupVictory);
        ui::closePopup();
    }
    static ui::ConversationWindow* window() { return dynamic_cast<ui::ConversationWindow*>(ui::openPopupWindow()); }
    static void press(int key) {
        ui::InterfaceEvent event;
        event.kind = kKeyEvent;
        event.control = key;
        view::gameView()->overlays().popup().key(event);
    }
    static uint16_t switches() { return campaign::triggerRuntime()->switches; }

    testsupport::GameStartHarness harness_;
    rules::HeroRecord savedHero_;
};

// The speakers and texts shown, one Enter after another, for a mortal hero to the end and for an
// undying one up to an Escape on the third message.
TEST_F(ConversationScenario, TheTriggerPlaysTheScriptForTheHeroAndTheEndOrEscapeSetsItsSwitch) {
    const datakit::ConversationScriptSource script = datakit::demoConversation();
    const int human = 0, undead = 2;
    const struct {
        int16_t race;
        int escapeAt;  // the message shown when Escape is pressed; -1: Enter to the end
    } cases[] = {{human, -1}, {undead, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("race " + std::to_string(c.race));
        ASSERT_NO_FATAL_FAILURE(start(c.race));
        EXPECT_EQ(window(), nullptr) << "not before its second";
        for (int second = 0; second < 10 && !window(); ++second) harness_.run(1000);
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(campaign::triggerTable().triggers[datakit::kConversationTrigger].firedCount, 1);
        EXPECT_STREQ(window()->characterNames[0], "Aldric");
        EXPECT_EQ(window()->characterCount, 3);

        // The game stands still while the window is open.
        const int32_t held = core::gameTime();
        harness_.run(3000);
        EXPECT_EQ(core::gameTime(), held);

        std::vector<std::string> shown;
        for (int n = 0; n < 10 && window(); ++n) {
            shown.push_back(std::to_string(window()->speaker) + ": " + window()->messageText);
            EXPECT_EQ(switches(), 0u);
            press(n == c.escapeAt ? kEscape : kEnter);
        }
        std::vector<std::string> expected;
        for (const datakit::ConversationMessage& m : script.messages) {
            if (m.condition == (c.race == human ? "not mortal" : "mortal")) continue;
            expected.push_back(std::to_string(m.character) + ": " + m.text);
        }
        if (c.escapeAt >= 0) expected.resize(static_cast<size_t>(c.escapeAt) + 1);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(ui::openPopupKind(), -1);
        EXPECT_EQ(switches(), 1u << script.flag);
        // The script went through the private temporary folder and is gone again.
        EXPECT_FALSE(platform::fileExists(std::string(core::tempFolder()) + "\\" + ui::kConversationTempName));
        EXPECT_GT(core::gameClock().speed, 0) << "the game goes on";
        harness_.run(3000);
        EXPECT_GT(core::gameTime(), held);
        EXPECT_EQ(window(), nullptr) << "the conversation plays once";
        frontend::endGame(0);
    }
}

}  // namespace
