#pragma once
// A fixture installation for the game database tests: a temporary folder that is the working
// folder, the private temporary folder beside it, an archive manager that the program reaches
// through its globals, and cleared rule tables and interim services.
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "datakit/archive_writer.h"
#include "game/game_rules_state.h"
#include "gfx/sprite_set.h"
#include "platform/shell_folders.h"
#include "rules/army_config.h"
#include "rules/building_config.h"
#include "rules/display_names.h"
#include "rules/help_texts.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gamedbtest {

class GameDataFixture : public ::testing::Test {
protected:
    GameDataFixture() : working_(folder_.path()) {
        folder_.makeFolder("tmp");
        platform::setTempFolderOverride(folder_ / "tmp");
        for (const char* sub : {"Assets/Data", "Assets/Sides", "Assets/Features", "Assets/Terrain", "Assets/Effects", "English"}) {
            folder_.makeFolder(sub);
        }
        archives_ = std::make_unique<core::ArchiveManager>();
        archives_->initArchiveManager();
        core::appGlobals().archives = archives_.get();
        reset();
    }
    ~GameDataFixture() override {
        core::appGlobals().archives = nullptr;
        archives_.reset();
        platform::setTempFolderOverride("");
        reset();
    }

    static void reset() {
        rules::freeArmyTables();
        rules::freeBuildingTables();
        rules::freeDisplayNames();
        rules::freeHelpTexts();
        rules::TypeTables& tables = rules::typeTables();
        tables.armyCount = tables.buildingCount = tables.featureCount = 0;
        gfx::mainSpriteSet().freeSpriteSet();
        game::resetGameRulesState();
    }

    // The system archive with the given entries.
    void writeSystemArchive(const std::vector<datakit::ArchiveEntrySource>& entries) {
        ASSERT_TRUE(datakit::writeArchive(folder_ / "Assets/Data/System35.xcr", entries));
    }
    // Opens an archive of the installation with the base-name flag, as start-up does.
    void openArchive(const std::string& gamePath) { ASSERT_GE(archives_->openArchive(gamePath.c_str(), false, true), 0) << gamePath; }

    testsupport::TempFolder folder_;
    testsupport::ScopedWorkingFolder working_;
    std::unique_ptr<core::ArchiveManager> archives_;
};

}  // namespace gamedbtest
