// The demo tutorial played headless through its triggers and actions: the opening after a second
// (message "TUT01" with its chime and a help balloon), selecting a footman (the step switch and
// message "TUT02"), walking it into the area behind the switch (message "TUT03" and a balloon from
// the data folder), and killing side 1's three miners, which wins: the victory sound, then the
// game-over window, whose closing ends the game as a victory. Each step fires its own trigger,
// and only that one. The walk step marks its ground with the waymark, which only a walk onto it
// takes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/unit_profiles.h"
#include "campaign/game_outcome.h"
#include "campaign/trigger_actions.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/settings.h"
#include "datakit/demo_triggers.h"
#include "datakit/feature_sprite_writer.h"
#include "datakit/tutorial_texts.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/tutorial_start.h"
#include "game/game_setup.h"
#include "net/play_services.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "support/game_start_harness.h"
#include "ui/game_over_window.h"
#include "ui/game_screen.h"
#include "ui/popup_window.h"
#include "ui/tutorial_window.h"
#include "view/game_view.h"
#include "view/popup_slot.h"
#include "view/view_overlays.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

constexpr int kLeftToOrders = 3;  // the behaviour profile that leaves a unit to its orders

// The sounds the command handlers ask for, and the message answers they run.
class SoundsAsked : public net::PlayServices {
public:
    void playSoundFile(const char* fileName, int) override { names.emplace_back(fileName ? fileName : ""); }
    void runTriggerCall(int32_t triggerIndex, int32_t actionSlot, int flag) override {
        answers.push_back({triggerIndex, actionSlot, flag});
    }
    std::vector<std::string> names;
    std::vector<std::vector<int32_t>> answers;
};

// The end of the game: its sounds do not play (so the window opens at once), and the outcomes it
// leaves with are kept before the game ends as usual.
class OutcomeSeen : public campaign::OutcomeServices {
public:
    bool buildupOn() override { return true; }
    int overallVolume() override { return 100; }
    int32_t playSound(const char* name) override {
        sounds.emplace_back(name ? name : "");
        return -1;
    }
    void endGame(int outcome) override {
        outcomes.push_back(outcome);
        campaign::OutcomeServices::endGame(outcome);
    }
    std::vector<std::string> sounds;
    std::vector<int> outcomes;
};

class TutorialTriggers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness_.ready()) << harness_.error();
        game::gameMode() = game::kTutorial;
        net::setPlayServices(&sounds_);
        campaign::setOutcomeServices(&outcome_);
    }
    void TearDown() override {
        frontend::resetGameLifecycle();
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        net::setPlayServices(nullptr);
        campaign::setOutcomeServices(nullptr);
    }

    // The fired counts of triggers 1-5.
    static std::vector<int16_t> fired() {
        std::vector<int16_t> counts;
        for (int i = 1; i <= 5; ++i) counts.push_back(campaign::triggerTable().triggers[i].firedCount);
        return counts;
    }
    // The message name of the open message window ("" without one).
    static std::string openMessage() {
        const auto* window = dynamic_cast<const ui::TutorialWindow*>(ui::openPopupWindow());
        return window ? window->messageName : std::string();
    }
    static std::vector<world::Unit*> unitsOf(int side, const char* code) {
        std::vector<world::Unit*> found;
        world::ObjectRegistry* registry = world::objectRegistry();
        for (world::GameObject* o = registry ? registry->sideList(side) : nullptr; o; o = o->sideNext)
            if (o->kind == world::kUnit && o->figure && o->figure->code == rules::makeTypeCode(code))
                found.push_back(static_cast<world::Unit*>(o));
        return found;
    }
    // The waymark figures on the map.
    static std::vector<world::Figure*> waymarks() {
        std::vector<world::Figure*> found;
        if (world::FigureMap* figures = world::figureMap())
            figures->forEachFigure([&](world::Figure& f) {
                if (f.type == world::kFeatureFigure && f.code == rules::makeTypeCode(datakit::kWaymarkFeatureCode))
                    found.push_back(&f);
            });
        return found;
    }
    // Runs the game until the unit stands on the tile (at most a minute); false when it never does.
    bool walkTo(world::Unit& unit, int x, int y) {
        if (!unit.moveTo(x, y, 0)) return false;
        for (int second = 0; second < 60; ++second) {
            if (unit.tileX() == x && unit.tileY() == y) return true;
            harness_.run(1000);
        }
        return unit.tileX() == x && unit.tileY() == y;
    }
    // The text of the balloon on the open popup ("" without one).
    static std::string balloon() {
        const ui::PopupWindow* popup = ui::openPopupWindow();
        return popup && popup->balloonShown ? popup->balloonText : "";
    }
    // The text between the double quotes of a balloon's form.
    static std::string quoted(const std::string& form) {
        const size_t open = form.find('"');
        return form.substr(open + 1, form.find('"', open + 1) - open - 1);
    }
    static void startTutorial() { frontend::startTutorial(); }
    // Starts the tutorial with its triggers switched off.
    static void startQuietTutorial() {
        startTutorial();
        ASSERT_NE(campaign::triggerRuntime(), nullptr);
        campaign::clearTriggerRuntime(*campaign::triggerRuntime());
    }
    static view::PopupSlot& slot() { return view::gameView()->overlays().popup(); }
    static void click(int x, int y) {
        ui::InterfaceEvent event;
        event.x = x;
        event.y = y;
        slot().buttonDown(event);
        slot().buttonUp(event);
    }
    int chimes() const { return static_cast<int>(std::count(sounds_.names.begin(), sounds_.names.end(), "Bing.wav")); }

    testsupport::GameStartHarness harness_;
    SoundsAsked sounds_;
    OutcomeSeen outcome_;
};

TEST_F(TutorialTriggers, MessagesInTurnThenTheMinersWinAndTheWindowLeavesAsAVictory) {
    // The sound archives the program opens at start-up (the campaign's speech with a campaign).
    core::ArchiveManager* archives = core::appGlobals().archives;
    ASSERT_NE(archives, nullptr);
    for (const char* archive : {"Assets\\SoundFX.xcr", "English\\GameSpeech.xcr", "English\\CampaignSpeech.xcr"})
        ASSERT_GE(archives->openArchive(archive, false, true), 0) << archive;
    startTutorial();
    campaign::TriggerRuntime* runtime = campaign::triggerRuntime();
    ASSERT_NE(runtime, nullptr);
    ASSERT_EQ(campaign::triggerTable().count, 6);
    EXPECT_EQ(fired(), (std::vector<int16_t>{0, 0, 0, 0, 0}));
    // Each step's sound was found where it lies: the effects, the game's speech, the campaign's
    // speech, the data folder.
    const campaign::TriggerTable& table = campaign::triggerTable();
    EXPECT_EQ(table.triggers[1].actions[1].value2, 0);
    EXPECT_EQ(table.triggers[2].actions[1].value2, 1);
    EXPECT_EQ(table.triggers[3].actions[1].value2, 2);
    EXPECT_EQ(table.triggers[4].actions[0].value2, 3);
    EXPECT_STREQ(table.triggers[4].actions[0].text, "Data\\TutorialDrum");

    // The opening, a second in: the first message with its chime, and the balloon from the cfg.
    harness_.run(2000);
    // The hero defends its post and would strike the miners in its reach before the footman
    // does: here it is left to its orders.
    world::Unit* hero = world::objectRegistry()->sideHero[0];
    ASSERT_NE(hero, nullptr);
    ai::setUnitProfile(*hero, kLeftToOrders, -1);
    EXPECT_EQ(fired(), (std::vector<int16_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(openMessage(), "TUT01");
    EXPECT_EQ(ui::openPopupKind(), ui::kPopupTutorial);
    EXPECT_EQ(balloon(), quoted(datakit::tutorialTextOf(datakit::kTutorialBalloons[0])));
    EXPECT_EQ(chimes(), 1);
    const std::vector<world::Unit*> footmen = unitsOf(0, "AHFM");
    ASSERT_FALSE(footmen.empty());
    world::Unit* footman = footmen.front();

    // Selecting the footman sets the step switch, which also lets the waymark trigger fire; the
    // second message takes the first's place.
    ASSERT_TRUE(footman->selectAlone(false));
    harness_.run(2000);
    EXPECT_EQ(fired(), (std::vector<int16_t>{1, 1, 0, 0, 1}));
    EXPECT_EQ(runtime->switches, 1 << datakit::kTutorialStepSwitch);
    EXPECT_EQ(openMessage(), "TUT02");
    EXPECT_EQ(balloon(), "");

    // Walking into the area: the third message, its balloon from the data folder.
    ASSERT_TRUE(footman->moveTo(datakit::kTutorialAreaX, datakit::kTutorialAreaY, 0));
    for (int second = 0; second < 30 && fired()[2] == 0; ++second) harness_.run(1000);
    EXPECT_EQ(fired(), (std::vector<int16_t>{1, 1, 1, 0, 1}));
    EXPECT_EQ(openMessage(), "TUT03");
    EXPECT_EQ(balloon(), quoted(datakit::tutorialTextOf(datakit::kTutorialBalloons[1])));

    // The fight: side 1's miners fall to the footman one by one; the third wins. The victory
    // sound is asked for and, as it does not play, the game-over window opens at once.
    const std::vector<world::Unit*> miners = unitsOf(1, datakit::kTutorialMinerCode);
    ASSERT_EQ(miners.size(), static_cast<size_t>(datakit::kTutorialMiners));
    for (size_t i = 0; i < miners.size(); ++i) {
        EXPECT_TRUE(outcome_.sounds.empty()) << i;
        miners[i]->setHitPoints(0, footman, 0);
        harness_.run(500);
        EXPECT_EQ(fired()[3], i + 1 == miners.size() ? 1 : 0) << i;
    }
    EXPECT_EQ(campaign::triggerTable().triggers[4].done, 1);
    EXPECT_EQ(outcome_.sounds, (std::vector<std::string>{"Victory.wav"}));
    ASSERT_EQ(ui::openPopupKind(), ui::kPopupGameOver);
    const auto* window = dynamic_cast<const ui::GameOverWindow*>(ui::openPopupWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->pictureCode, "EZDV");
    EXPECT_TRUE(campaign::gameIsOver());
    EXPECT_EQ(chimes(), 1);
    EXPECT_TRUE(outcome_.outcomes.empty());

    // Escape closes it, and the game ends as a victory on the next frame.
    ui::InterfaceEvent escape;
    escape.kind = ui::kEventKey;
    escape.control = 27;
    ui::gameScreenCallback(escape);
    EXPECT_EQ(ui::openPopupKind(), -1);
    harness_.run(testsupport::kHarnessTickMs);
    EXPECT_EQ(outcome_.outcomes, (std::vector<int>{1}));
    EXPECT_EQ(campaign::triggerRuntime(), nullptr);
}

TEST_F(TutorialTriggers, TheWalkStepMarksItsGroundAndOnlyAWalkOntoItAdvances) {
    startTutorial();
    harness_.run(2000);
    ASSERT_EQ(openMessage(), "TUT01");
    // Nothing is marked before the step that asks for it.
    EXPECT_TRUE(waymarks().empty());
    const std::vector<world::Unit*> footmen = unitsOf(0, "AHFM");
    ASSERT_FALSE(footmen.empty());
    world::Unit& footman = *footmen.front();

    // With the walk step the waymark lies on the area's centre, drawn and taking no cell.
    ASSERT_TRUE(footman.selectAlone(false));
    harness_.run(2000);
    ASSERT_EQ(openMessage(), "TUT02");
    std::vector<world::Figure*> marks = waymarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->tileX, datakit::kTutorialAreaX);
    EXPECT_EQ(marks[0]->tileY, datakit::kTutorialAreaY);
    EXPECT_GE(marks[0]->animation, 0);
    const world::MovementGrid* grid = world::movementGrid();
    ASSERT_NE(grid, nullptr);
    const world::GridCell* centre = grid->cellAt(datakit::kTutorialAreaX, datakit::kTutorialAreaY, 0);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->object, nullptr);
    EXPECT_TRUE(grid->passableWithUnits(datakit::kTutorialAreaX, datakit::kTutorialAreaY, 1, world::kMoveGround));

    // Walks elsewhere leave the step where it is: to the miners (the first thing a player tries)
    // and to the tile beside the marked ground.
    struct Walk {
        const char* where;
        int x, y;
    };
    for (const Walk& walk : {Walk{"to the miners", datakit::kTutorialMinerX, datakit::kTutorialMinerY - 1},
                             Walk{"beside the mark", datakit::kTutorialAreaX + 2, datakit::kTutorialAreaY}}) {
        SCOPED_TRACE(walk.where);
        ASSERT_TRUE(walkTo(footman, walk.x, walk.y));
        EXPECT_EQ(fired()[2], 0);
        EXPECT_EQ(waymarks().size(), 1u);
    }

    // Onto the mark: the third message, and the waymark is taken away.
    ASSERT_TRUE(footman.moveTo(datakit::kTutorialAreaX, datakit::kTutorialAreaY, 0));
    for (int second = 0; second < 30 && fired()[2] == 0; ++second) harness_.run(1000);
    EXPECT_EQ(fired()[2], 1);
    EXPECT_EQ(openMessage(), "TUT03");
    EXPECT_TRUE(waymarks().empty());
}

TEST_F(TutorialTriggers, AConfirmingMessageAnswersWhenClosedAndTheDefeatPictureLeavesAsADefeat) {
    startQuietTutorial();
    // A message whose closing sets a switch: the second trigger's message slot.
    campaign::TriggerAction& action = campaign::triggerTable().triggers[2].actions[2];
    action.type = campaign::kActionMessageSetsSwitch;

    // Opened as the 459 opens it; clicks outside and inside leave it open, its close button
    // answers.
    net::playServices().openTriggerMessageWindow("TUT02", 1, 2, 2);
    const auto* message = dynamic_cast<const ui::TutorialWindow*>(ui::openPopupWindow());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->messageName, "TUT02");
    const int closeX = message->x + 90, closeY = message->y + 355;
    click(message->x - 5, message->y - 5);
    click(message->x + 10, message->y + 10);
    EXPECT_EQ(ui::openPopupKind(), ui::kPopupTutorial);
    EXPECT_TRUE(sounds_.answers.empty());
    click(closeX, closeY);
    harness_.run(testsupport::kHarnessTickMs);
    EXPECT_EQ(ui::openPopupKind(), -1);
    EXPECT_EQ(sounds_.answers, (std::vector<std::vector<int32_t>>{{2, 2, 1}}));

    // A plain message answers nothing.
    ASSERT_NE(ui::openTutorialWindow("TUT03", false, -1, -1), nullptr);
    ui::InterfaceEvent escape;
    escape.kind = ui::kEventKey;
    escape.control = 27;
    ui::gameScreenCallback(escape);
    harness_.run(testsupport::kHarnessTickMs);
    EXPECT_EQ(ui::openPopupKind(), -1);
    EXPECT_EQ(sounds_.answers.size(), 1u);

    // While the game-over window is open a message is refused, and its confirm flag with it.
    campaign::startDefeat();
    ASSERT_EQ(ui::openPopupKind(), ui::kPopupGameOver);
    EXPECT_EQ(ui::openTutorialWindow("TUT02", true, 2, 2), nullptr);
    harness_.run(testsupport::kHarnessTickMs);
    EXPECT_EQ(sounds_.answers.size(), 1u);

    // A click anywhere closes the defeat picture, and the game ends as a defeat a second later.
    click(0, 0);
    EXPECT_EQ(ui::openPopupKind(), -1);
    harness_.run(900);
    EXPECT_TRUE(outcome_.outcomes.empty());
    harness_.run(200);
    EXPECT_EQ(outcome_.sounds, (std::vector<std::string>{"Defeat.wav"}));
    EXPECT_EQ(outcome_.outcomes, (std::vector<int>{0}));
}

}  // namespace
