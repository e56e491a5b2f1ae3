/*
 * Writes the demo rule data into the fixture's installation, reopens the archives and checks that
 * skill names and a quest offer come out of it. The fake services supply the dice, so the kind of
 * quest drawn is fixed.
 */
#include "datakit/rules_data_writer.h"
#include "rules/quests.h"
#include "rules/special_skills.h"
#include "fake_rule_services.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

namespace {

class DemoRulesDataTest : public rulestest::RulesFixture {
protected:
    // The fake is a local of the test body and already gone here, so the services pointer is
    // cleared before anything else is torn down.
    void TearDown() override {
        rules::setRuleServices(nullptr);
        rules::resetSpecialSkills();
        RulesFixture::TearDown();
    }
};

// The demo quest site draws its quests from the archive and the language's texts.
TEST_F(DemoRulesDataTest, DemoQuestSiteAndSkillNamesLoad) {
    ASSERT_TRUE(datakit::writeDemoRulesData(install.path()));
    archives.closeAllArchives();
    ASSERT_TRUE(archives.initArchiveManager());
    ASSERT_GE(archives.openArchive("Quest.xcr", false, false), 0);

    rules::loadSpecialSkills();
    EXPECT_STREQ(rules::specialSkill(52)->name, "Leadership");

    rulestest::FakeRuleServices fake;
    rules::setRuleServices(&fake);
    fake.dice = {1};  // the resource quest
    rules::QuestSite site;
    site.code = rules::makeTypeCode("BQST");
    ASSERT_TRUE(rules::drawQuestOffer(site, 0));
    EXPECT_EQ(site.offer->kind, rules::kQuestResource);
    EXPECT_EQ(std::string(site.offer->name), std::string("The Tithe of ") + site.offer->person);
    EXPECT_NE(site.offer->person[0], '\0');
    site.code = rules::makeTypeCode("BNOQ");
    // Drops the first offer, so the refused draw starts from an empty site.
    site.offer.reset();
    EXPECT_FALSE(rules::drawQuestOffer(site, 0));
}

}  // namespace
