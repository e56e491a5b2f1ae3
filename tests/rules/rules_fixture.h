/*
 * Builds the surroundings that rule tests need before each test and takes them down after it. The
 * folder overrides come first, then the demo data, then the working folder, because the later
 * steps look for files through them. The global pointers to the archive manager and the world
 * refer to members of the fixture, so TearDown clears them before those members are destroyed.
 */
#pragma once
// A demo installation in a temporary folder as the working folder, a documents folder for the
// user's files, game texts for the item and skill texts, and a program archive manager.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/game_text.h"
#include "core/user_folders.h"
#include "datakit/demo_set.h"
#include "datakit/game_text_writer.h"
#include "datakit/hero_file_writer.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "platform/shell_folders.h"
#include "rules/side_hero_record.h"
#include "support/temp_folder.h"
#include "world/unit.h"
#include "world/world_state.h"

#include <gtest/gtest.h>

#include <map>
#include <deque>
#include <memory>
#include <string>

namespace rulestest {

// Text numbers mapped to printf-style formats; %% stands for a literal percent sign. A test that
// expects another text must add its number here.
inline std::map<int, std::string> ruleTexts() {
    return {
        {435, "+%d combat"},      {437, "+%d%% attack speed"}, {452, "+%d armor"}, {454, "Casts %s"},
        {469, " (%d%% chance)"},  {465, "Immune to disease"},  {463, "+%d life regen"},
        {471, "Spell school A +%d"}, {706, "Discount %d (%.0f%%)"}, {707, "Surcharge %d (%.0f%%)"},
        {593, "Combat +%d"},      {573, "Hit points +%d"},    {612, "Mana +%d"},
        {619, "Prices -%.0f%%"},  {650, "Novice"}, {651, "Master"}, {652, "Rank %d of tier %d"},
        {654, "Untrained"},       {772, "Fighting"},          {899, "Last skill"},
    };
}

class RulesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setDocumentsFolderOverride(documents.path());
        platform::setTempFolderOverride(temp.path());
        // A failed ASSERT ends SetUp early and skips the test body, but TearDown still runs and
        // must cope with a partly built fixture.
        ASSERT_TRUE(datakit::writeDemoSet(install.path()));
        ASSERT_TRUE(datakit::writeDemoItemsAndHeroes(install.path()));
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
        core::setupUserFolders(true);
        const std::string texts = datakit::gameTextFileContent(ruleTexts(), 1000);
        ASSERT_TRUE(core::parseGameText(texts.data(), texts.size()));
        ASSERT_TRUE(archives.initArchiveManager());
        core::appGlobals().archives = &archives;
        game::resetGameSetup();
        game::gameMode() = game::kSinglePlayer;
        world::setCurrentWorld(world_.get());
        // Hero records are global and would carry one test's heroes into the next.
        for (int side = 0; side < 7; ++side) rules::sideHeroRecord(side) = rules::SideHeroRecord{};
    }
    void TearDown() override {
        world::setCurrentWorld(nullptr);
        core::appGlobals().archives = nullptr;
        archives.closeAllArchives();
        core::freeGameText();
        // Leaves the demo folder as working folder while that folder still exists.
        here.reset();
        platform::setDocumentsFolderOverride("");
        platform::setTempFolderOverride("");
    }

    // Gives the side a hero unit with these hit points (in the current world's registry).
    world::Unit& placeHero(int side, int hitPoints) {
        // The registry keeps a bare pointer to the unit. A second call for the same side redirects
        // the registry to the new hero, while the old unit lives on in the deque.
        world::Unit& hero = heroes_.emplace_back(*world_);
        hero.stats.hero = 1;
        hero.stats.hitPoints = static_cast<int16_t>(hitPoints);
        world_->registry().sideHero[side] = &hero;
        return hero;
    }

    // Declared before heroes_, so it is destroyed after the units that were constructed with a
    // reference to it.
    std::unique_ptr<world::WorldState> world_ = std::make_unique<world::WorldState>();
    // A deque, because adding at its end never moves existing elements; the growth of a vector
    // would invalidate the registry's pointers.
    std::deque<world::Unit> heroes_;
    testsupport::TempFolder install, documents, temp;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
    core::ArchiveManager archives;
};

}  // namespace rulestest
