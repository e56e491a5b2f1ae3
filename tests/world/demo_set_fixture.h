#pragma once
// The demo data set written into a temporary folder that serves as the installation (working)
// folder, the humans', dwarves' and neutrals' archives, the feature pack and the effects open
// and the game data loaded with side 0 playing the humans and side 1 the dwarves, both active.
// A test holds one, calls `load` from SetUp and `unload` from TearDown, which also puts back the
// type tables it found.
#include <gtest/gtest.h>

#include <memory>

#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/demo_set.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "gfx/sprite_set.h"
#include "platform/shell_folders.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/game_data.h"
#include "rules/help_texts.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"

namespace testsupport {

class DemoSetGame {
public:
    ::testing::AssertionResult load() {
        working_ = std::make_unique<ScopedWorkingFolder>(folder_.path());
        folder_.makeFolder("tmp");
        platform::setTempFolderOverride(folder_ / "tmp");
        archives_ = std::make_unique<core::ArchiveManager>();
        archives_->initArchiveManager();
        core::appGlobals().archives = archives_.get();
        savedTypes_ = std::make_unique<rules::TypeTables>(rules::typeTables());
        clearRuleTables();
        if (!datakit::writeDemoSet(folder_.path())) return ::testing::AssertionFailure() << "the demo set was not written";
        gfx::createMainSpriteSet(gfx::kWorldSpriteSlots, 64 << 20);
        for (const char* archive : {"Assets\\Sides\\Humans.xcr", "Assets\\Sides\\Dwarves.xcr", "Assets\\Sides\\Neutral.xcr",
                                    "Assets\\Features\\Nature.xcr", "Assets\\Effects\\Effects1.xcr"})
            if (archives_->openArchive(archive, false, true) < 0) return ::testing::AssertionFailure() << archive;
        game::playerRace(0) = 0;
        game::playerRace(1) = 1;
        if (!rules::loadGameData()) return ::testing::AssertionFailure() << "the game data did not load";
        for (int side : {0, 1}) game::playerHeader(side).active = 1;
        return ::testing::AssertionSuccess();
    }

    void unload() {
        clearRuleTables();
        if (savedTypes_) rules::typeTables() = *savedTypes_;
        game::resetGameSetup();
        core::appGlobals().archives = nullptr;
        archives_.reset();
        platform::setTempFolderOverride("");
        working_.reset();
    }

private:
    static void clearRuleTables() {
        rules::freeArmyTables();
        rules::freeBuildingTables();
        rules::freeDisplayNames();
        rules::freeHelpTexts();
        gfx::mainSpriteSet().freeSpriteSet();
        game::resetGameRulesState();
    }

    TempFolder folder_;
    std::unique_ptr<ScopedWorkingFolder> working_;
    std::unique_ptr<core::ArchiveManager> archives_;
    std::unique_ptr<rules::TypeTables> savedTypes_;
};

}  // namespace testsupport
