// The demo's level-up: its floating text takes the new level in both revisions, and the first
// hero of the installed archive, loaded as the game loads it, starts with a level-up waiting and,
// once it is spent, three experience short of the next level, which the panel's tick then raises.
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
#include "support/temp_folder.h"
#include "ui/control_panel.h"
#include "ui/control_panel_input.h"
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

TEST_F(DemoHeroLevel, TheFirstHeroStartsWithALevelUpToSpendAndThenAFewKillsShortOfTheNext) {
    rules::HeroRecord& hero = rules::currentHero();
    ASSERT_TRUE(hero.assign(entry("Aldric.hro")));
    ASSERT_STREQ(hero.name(), "Aldric");
    EXPECT_EQ(hero.level(), datakit::kDemoHeroLevel);
    EXPECT_TRUE(hero.levelUpPending());
    EXPECT_EQ(hero.attributePoints(), datakit::kDemoHeroAttributePoints);
    EXPECT_EQ(hero.skillPoints(), datakit::kDemoHeroSkillPoints);
    EXPECT_GT(hero.attributePoints(), 0) << "the portrait opens the attribute window first";
    EXPECT_GT(hero.skillPoints(), 0) << "and the skill window after it";
    EXPECT_EQ(hero.nextLevelExperience(), rules::experienceForLevel(datakit::kDemoHeroLevel + 1));
    EXPECT_EQ(hero.experience() + datakit::kDemoHeroKillsToLevel, hero.nextLevelExperience());
    EXPECT_GE(hero.experience(), rules::experienceForLevel(datakit::kDemoHeroLevel)) << "within its level";
    // What it kept: its attributes and the skill slots of a ready-made hero.
    EXPECT_EQ(hero.attribute(0), 12);
    EXPECT_EQ(hero.attribute(3), 6);
    EXPECT_EQ(hero.skill(2).code, 10);
    EXPECT_EQ(hero.skill(2).requiredLevel, 2) << "a slot the level-up can raise";

    // While the level-up waits the kills raise nothing; once it is spent they do.
    ui::ControlPanel panel;
    hero.setExperience(hero.experience() + datakit::kDemoHeroKillsToLevel);
    EXPECT_FALSE(ui::checkHeroLevelUp(panel));
    EXPECT_EQ(hero.level(), datakit::kDemoHeroLevel);
    hero.setLevelUpPending(false);
    EXPECT_TRUE(ui::checkHeroLevelUp(panel));
    EXPECT_EQ(hero.level(), datakit::kDemoHeroLevel + 1);
}

}  // namespace
