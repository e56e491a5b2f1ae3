// The demo tutorial played headless through its triggers: the opening after a second, selecting a
// footman (which sets the step switch), walking it into the area behind the switch, and killing
// side 1's three miners, which wins. Each step fires its own trigger, and only that one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "campaign/trigger_actions.h"
#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/demo_triggers.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/game_setup.h"
#include "frontend/hero_creation.h"
#include "frontend/tutorial_start.h"
#include "rules/hero_record.h"
#include "rules/type_code.h"
#include "support/game_start_harness.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace {

class TutorialTriggers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness_.ready()) << harness_.error();
        frontend::gameMode() = frontend::kTutorial;
    }
    void TearDown() override {
        frontend::resetGameLifecycle();
        frontend::resetGameSetup();
        frontend::gameMode() = frontend::kSinglePlayer;
    }

    // The fired counts of triggers 1-4.
    static std::vector<int16_t> fired() {
        std::vector<int16_t> counts;
        for (int i = 1; i <= 4; ++i) counts.push_back(campaign::triggerTable().triggers[i].firedCount);
        return counts;
    }
    // The action types (switch actions aside) of the triggers that fired since the last look.
    std::vector<int> newActions() {
        std::vector<int> types;
        const std::vector<int16_t> now = fired();
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i] == seen_[i]) continue;
            for (const campaign::TriggerAction& a : campaign::triggerTable().triggers[i + 1].actions)
                if (a.inUse && a.type != campaign::kActionSetSwitch) types.push_back(a.type);
        }
        seen_ = now;
        return types;
    }
    std::vector<int16_t> seen_ = std::vector<int16_t>(4, 0);
    static std::vector<world::Unit*> unitsOf(int side, const char* code) {
        std::vector<world::Unit*> found;
        world::ObjectRegistry* registry = world::objectRegistry();
        for (world::GameObject* o = registry ? registry->sideList(side) : nullptr; o; o = o->sideNext)
            if (o->kind == world::kUnit && o->figure && o->figure->code == rules::makeTypeCode(code))
                found.push_back(static_cast<world::Unit*>(o));
        return found;
    }

    testsupport::GameStartHarness harness_;
};

TEST_F(TutorialTriggers, SelectMoveAndFightFireTheStepsInTurn) {
    // The sound archives the program opens at start-up (the campaign's speech with a campaign).
    core::ArchiveManager* archives = core::appGlobals().archives;
    ASSERT_NE(archives, nullptr);
    for (const char* archive : {"Assets\\SoundFX.xcr", "English\\GameSpeech.xcr", "English\\CampaignSpeech.xcr"})
        ASSERT_GE(archives->openArchive(archive, false, true), 0) << archive;
    frontend::setHeroDefaultsSource([](rules::HeroRecord& hero) {
        hero.setHeroTypeCode(rules::makeTypeCode(hero.race() == 1 ? "ADHX" : "AHHX"));
    });
    frontend::startTutorial();
    frontend::setHeroDefaultsSource(nullptr);
    campaign::TriggerRuntime* runtime = campaign::triggerRuntime();
    ASSERT_NE(runtime, nullptr);
    ASSERT_EQ(campaign::triggerTable().count, 5);
    EXPECT_EQ(fired(), (std::vector<int16_t>{0, 0, 0, 0}));
    // Each step's sound was found where it lies: the effects, the game's speech, the campaign's
    // speech, the data folder.
    const campaign::TriggerTable& table = campaign::triggerTable();
    EXPECT_EQ(table.triggers[1].actions[1].value2, 0);
    EXPECT_EQ(table.triggers[2].actions[1].value2, 1);
    EXPECT_EQ(table.triggers[3].actions[1].value2, 2);
    EXPECT_EQ(table.triggers[4].actions[0].value2, 3);
    EXPECT_STREQ(table.triggers[4].actions[0].text, "Data\\TutorialDrum");

    // The opening, a second in.
    harness_.run(2000);
    EXPECT_EQ(fired(), (std::vector<int16_t>{1, 0, 0, 0}));
    EXPECT_EQ(newActions(), (std::vector<int>{21, campaign::kActionPlaySound}));
    const std::vector<world::Unit*> footmen = unitsOf(0, "AHFM");
    ASSERT_FALSE(footmen.empty());
    world::Unit* footman = footmen.front();

    // Selecting the footman sets the step switch.
    ASSERT_TRUE(footman->selectAlone(false));
    harness_.run(2000);
    EXPECT_EQ(fired(), (std::vector<int16_t>{1, 1, 0, 0}));
    EXPECT_EQ(runtime->switches, 1 << datakit::kTutorialStepSwitch);
    EXPECT_EQ(newActions(), (std::vector<int>{campaign::kActionPlaySound}));  // the switch action ran

    // Walking into the area.
    ASSERT_TRUE(footman->moveTo(datakit::kTutorialAreaX, datakit::kTutorialAreaY, 0));
    for (int second = 0; second < 30 && fired()[2] == 0; ++second) harness_.run(1000);
    EXPECT_EQ(fired(), (std::vector<int16_t>{1, 1, 1, 0}));
    EXPECT_EQ(newActions(), (std::vector<int>{21, campaign::kActionPlaySound}));

    // The fight: side 1's miners fall to the footman one by one; the third wins.
    const std::vector<world::Unit*> miners = unitsOf(1, datakit::kTutorialMinerCode);
    ASSERT_EQ(miners.size(), static_cast<size_t>(datakit::kTutorialMiners));
    for (size_t i = 0; i < miners.size(); ++i) {
        miners[i]->setHitPoints(0, footman, 0);
        harness_.run(500);
        EXPECT_EQ(fired()[3], i + 1 == miners.size() ? 1 : 0) << i;
    }
    EXPECT_EQ(newActions(), (std::vector<int>{campaign::kActionPlaySound, campaign::kActionVictory}));
    EXPECT_EQ(campaign::triggerTable().triggers[4].done, 1);
    frontend::endGame(1);
    harness_.run(testsupport::kHarnessTickMs);
    EXPECT_EQ(campaign::triggerRuntime(), nullptr);
}

}  // namespace
