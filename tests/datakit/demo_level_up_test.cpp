// The demo's level-up: its floating text takes the new level in both revisions, and the first
// hero of the installed archive, loaded as the game loads it, is three experience short of its
// next level, which the panel's tick then raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/archive_manager.h"

#include "core/text_format.h"
#include "datakit/demo_set.h"
#include "datakit/hero_file_writer.h"
#include "datakit/level_up_texts.h"
#include "rules/hero_record.h"
#include "rules/side_hero_record.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
#include "support/temp_folder.h"
#include "world/experience.h"

namespace {

TEST(DemoLevelUpText, TakesTheNewLevelInBothRevisions) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        const auto texts = datakit::demoGameTexts(earlier);
        ASSERT_TRUE(texts.count(datakit::kLevelUpText));
        EXPECT_EQ(core::formatText(texts.at(datakit::kLevelUpText).c_str(), {3}), "Level 3!");
    }
}

// The installed hero archive alone, in a temporary working folder.
class DemoHeroLevel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(datakit::writeDemoItemsAndHeroes(install.path()));
        here = std::make_unique<testsupport::ScopedWorkingFolder>(install.path());
        ASSERT_TRUE(archives.initArchiveManager());
        savedHero_ = rules::currentHero();
        savedSides_ = rules::sideHeroRecords();
    }
    void TearDown() override {
        rules::sideHeroRecords() = savedSides_;
        rules::currentHero() = savedHero_;
        archives.closeAllArchives();
        here.reset();
    }
    // A hero file of the archive, as stored.
    std::vector<uint8_t> entry(const char* name) {
        const int32_t slot = archives.openArchive("Data\\Data.xcr", false, false);
        const int32_t handle = archives.openArchiveEntryInSlot(slot, name);
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(0, archives.archiveEntrySize(handle))));
        archives.readArchiveEntry(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
        archives.closeArchive(slot);
        return bytes;
    }

    testsupport::TempFolder install;
    std::unique_ptr<testsupport::ScopedWorkingFolder> here;
    core::ArchiveManager archives;
    rules::HeroRecord savedHero_;
    rules::SideHeroRecords savedSides_;
};

TEST_F(DemoHeroLevel, TheFirstHeroIsAFewKillsShortOfItsNextLevel) {
    rules::HeroRecord& hero = rules::currentHero();
    ASSERT_TRUE(hero.assign(entry("Aldric.hro")));
    ASSERT_STREQ(hero.name(), "Aldric");
    EXPECT_EQ(hero.level(), 1);
    EXPECT_EQ(hero.nextLevelExperience(), world::experienceForLevel(2));
    EXPECT_EQ(hero.experience() + datakit::kDemoHeroKillsToLevel, hero.nextLevelExperience());

    ui::ControlPanel panel;
    EXPECT_FALSE(ui::checkHeroLevelUp(panel));
    hero.setExperience(hero.experience() + datakit::kDemoHeroKillsToLevel);
    EXPECT_TRUE(ui::checkHeroLevelUp(panel));
    EXPECT_EQ(hero.level(), 2);
}

}  // namespace
