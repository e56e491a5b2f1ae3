/*
 * Runs quests through their whole life against a fake world: reading quest files, drawing an offer
 * for a site, accepting it, counting progress, granting the reward and letting the site rest.
 * Calls that would reach the game, such as windows, messages and transfers, are recorded by the
 * fake and compared afterwards. Quest state lives partly in the site, which holds the offer and
 * its timer, and partly in one record per player. Times are in milliseconds of the game clock.
 */
#include "core/game_clock.h"
#include "datakit/rules_data_writer.h"
#include "fake_rule_services.h"
#include "rules/quests.h"
#include "support/temp_folder.h"
#include "world/game_services.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using rules::makeTypeCode;

// Stands in for the game behind the quest rules. The counts are set by the test and returned
// whatever player or type is asked for, so a test controls availability through units and
// buildings alone.
struct FakeQuestWorld : rules::QuestWorld {
    int countOthers(int, int kind, rules::TypeCode, bool) override { return kind == 0 ? units : buildings; }
    void openQuestWindow(int state, const rules::QuestOffer&, const rules::QuestSite&) override { windows.push_back(state); }
    void messageLine(int text) override { messages.push_back(text); }
    void transferResources(int player, const int16_t amounts[4], bool give) override {
        // The four amounts are copied out of the caller's array, so they can still be compared
        // once the call has returned.
        transfers.push_back({player, give, {amounts[0], amounts[1], amounts[2], amounts[3]}});
    }
    void requestUnit(int, rules::TypeCode code, int unitExperience, int, int, const char*) override { units_.push_back({code, unitExperience}); }
    void gainExperience(const rules::QuestUnit&, int amount) override { experience += amount; }
    int units = 0, buildings = 0, experience = 0;
    std::vector<int> windows, messages;
    struct Transfer {
        int player;
        bool give;
        std::array<int16_t, 4> amounts;
    };
    std::vector<Transfer> transfers;
    std::vector<std::pair<rules::TypeCode, int>> units_;
};

class QuestTest : public rulestest::RuleServicesTest {
protected:
    // The clock starts at 100000 rather than 0, so a timer that forgot to add the current time
    // would give a visibly wrong value.
    void SetUp() override {
        RuleServicesTest::SetUp();
        rules::setQuestWorld(&world);
        rules::clearQuestRecords();
        core::gameClock().gameTime = 100000;
        site.code = makeTypeCode("BQST");
        site.id = 42;
        site.side = 6;
    }
    void TearDown() override {
        // The rules hold a plain pointer to a member of this fixture, so it must be cleared before
        // the fixture is destroyed.
        rules::setQuestWorld(nullptr);
        rules::clearQuestRecords();
        core::gameClock().gameTime = 0;
        RuleServicesTest::TearDown();
    }
    // Pass a declared count to make the header disagree with the records present. A failed read
    // marks the test as failed but still returns the file object.
    rules::QuestFile file(const std::vector<datakit::QuestSpec>& quests, int declared = -1) {
        const std::vector<unsigned char> bytes = datakit::questFileBytes(quests, declared);
        rules::QuestFile out;
        EXPECT_TRUE(rules::readQuestFile(bytes.data(), bytes.size(), out));
        return out;
    }
    // The same specs go into the binary file and into Quest.cfg, so that the numbers and the texts
    // describe the same quests. Answers false when no quest can be offered.
    bool draw(const std::vector<datakit::QuestSpec>& quests, int player = 0) {
        folder.write("Quest.cfg", datakit::questCfgText({{"BQST", quests}}));
        return rules::drawQuestOfferFrom(site, player, file(quests), folder / "Quest.cfg");
    }

    FakeQuestWorld world;
    rules::QuestSite site;
    testsupport::TempFolder folder;
};

TEST_F(QuestTest, FileCountIsTheSmallestOfHeaderLimitAndRecords) {
    datakit::QuestSpec quest;
    EXPECT_EQ(file({quest, quest}).count, 2);
    EXPECT_EQ(file({quest, quest}, 9).count, 2);  // the header claims more than present
    EXPECT_EQ(file({quest, quest}, 1).count, 1);
    rules::QuestFile out;
    const uint8_t shortFile[100] = {};
    // The buffer is refused outright, not taken as a file with zero quests.
    EXPECT_FALSE(rules::readQuestFile(shortFile, sizeof shortFile, out));
    EXPECT_EQ(datakit::questFileBytes({quest}).size(), static_cast<size_t>(rules::kQuestFileHeaderSize + rules::kQuestFileRecordSize));
}

TEST_F(QuestTest, OfferAndRecordSizesRoundTrip) {
    rules::QuestRecord record;
    record.active = 1;
    record.siteId = 7;
    std::strcpy(record.offer.texts[rules::kQuestRepeat], "again");
    record.offer.rewards.items[0] = 12;
    record.offer.raceGroups[8] = 100;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    rules::writeQuestRecord(out, record);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(rules::kQuestRecordSize));
    // Fixed offsets pin down the saved layout, which a plain write and read would not: a field
    // moved in both writer and reader would still round-trip. The offer starts at byte 16, and the
    // race-group flags take two bytes each, so flag 8 lies 16 bytes after flag 0.
    EXPECT_EQ(bytes[16 + 1450], 'a');                  // the repeat text
    EXPECT_EQ(bytes[16 + 2030], 12);                   // the first item index
    EXPECT_EQ(bytes[16 + 2036 + 16], 100);             // the last race-group flag
    rules::QuestRecord back;
    platform::ByteReader in(bytes);
    ASSERT_TRUE(rules::readQuestRecord(in, back));
    EXPECT_STREQ(back.offer.texts[rules::kQuestRepeat], "again");
    EXPECT_EQ(back.siteId, 7);
}

TEST_F(QuestTest, DrawingFillsTextsCutToTheirFields) {
    datakit::QuestSpec quest;
    quest.texts = {{"NAME", std::string(200, 'n') + "~NAME~"},
                   {"NEWQ", "Hello ~NAME~, ~NAME~!" + std::string(250, 'x')},
                   {"ANSW", "a very long answer indeed"}};
    quest.kind = 4;
    quest.chances[0] = 60;
    fake.dice = {1, 50, 70};  // the pick, then the other cells' rolls
    // The nine race-group flags form a grid of three by three, and cell (1, 1) is flag 3 * 1 + 1 =
    // 4.
    game::playerRace(0) = 4;  // cell (1, 1)
    ASSERT_TRUE(draw({quest}));
    ASSERT_TRUE(site.offer);
    EXPECT_EQ(std::strlen(site.offer->name), 79u);
    EXPECT_EQ(std::strlen(site.offer->texts[rules::kQuestNew]), 255u);
    EXPECT_EQ(std::string(site.offer->texts[rules::kQuestNew]).find("~NAME~"), std::string::npos);
    // The answer has 25 characters and is cut to 15.
    EXPECT_EQ(std::strlen(site.offer->target), 15u);
    EXPECT_EQ(site.offer->raceGroups[4], 100);  // the player's own cell
    // A cell is opened when its chance is at least the roll: 60 against 50 gives 100.
    EXPECT_EQ(site.offer->raceGroups[0], 100);  // 60 >= 50
    EXPECT_EQ(site.offerActive, 1);
    // The offer stands for 320 seconds, 20 more than the 300 a player gets after accepting.
    EXPECT_EQ(site.questTimer, 100000 + (300 + 20) * 1000);
}

TEST_F(QuestTest, AvailabilityOfAKillQuest) {
    datakit::QuestSpec quest;
    quest.kind = 1;
    quest.targetCount = 12;
    world.units = 10;
    EXPECT_EQ(file({quest}).count, 1);
    // The full 12 targets need not exist: 10 are enough, 9 are not. The file is built anew for
    // each check because it holds a copy of the spec's values.
    EXPECT_TRUE(rules::questAvailable(0, file({quest}).quests[0]));
    world.units = 9;
    EXPECT_FALSE(rules::questAvailable(0, file({quest}).quests[0]));
    world.units = 0;
    quest.targetCount = 0;
    // With no targets in the world the quest is refused even when it asks for 0.
    EXPECT_FALSE(rules::questAvailable(0, file({quest}).quests[0]));
    // A research reward already held makes a quest unavailable.
    quest.kind = 4;
    quest.rewardResearch = true;
    quest.research = "PFAR";
    EXPECT_TRUE(rules::questAvailable(0, file({quest}).quests[0]));
    hold(0, "PFAR");
    EXPECT_FALSE(rules::questAvailable(0, file({quest}).quests[0]));
    EXPECT_FALSE(draw({quest}));
}

TEST_F(QuestTest, ResourceQuestAcceptanceRewardAndRest) {
    datakit::QuestSpec quest;
    quest.kind = 0;
    quest.target = "S";  // resource 2
    quest.targetCount = 500;
    quest.rewardResources = true;
    quest.resources[1] = 150;
    ASSERT_TRUE(draw({quest}));
    // One short of the 500 asked for. The 900 of resource 3 must not make up for it.
    game::playerResources(0)[2] = 499;
    game::playerResources(0)[3] = 900;
    EXPECT_FALSE(rules::questFulfilled(0, *site.offer));
    game::playerResources(0)[2] = 500;
    EXPECT_TRUE(rules::questFulfilled(0, *site.offer));

    const rules::QuestUnit hero{1, 0, true, makeTypeCode("AHHX")};
    const rules::QuestUnit rival{2, 3, false, makeTypeCode("AHMX")};
    rules::acceptQuest(hero, site, *site.offer, true);
    rules::acceptQuest(rival, site, *site.offer, false);
    EXPECT_EQ(rules::questRecord(0).deadline, 100000 + 300 * 1000);
    EXPECT_TRUE(rules::questRecord(3).active);
    // A player holding this site's quest visits another site: nothing.
    rules::QuestSite other;
    other.id = 43;
    other.code = makeTypeCode("BQST");
    EXPECT_FALSE(rules::visitQuestSite(&hero, &other));
    EXPECT_EQ(world.messages, std::vector<int>{187});  // the other site has no quest file
    // Emptied so that the check after the reward sees the messages of that step alone.
    world.messages.clear();
    EXPECT_TRUE(rules::visitQuestSite(&hero, &site));
    EXPECT_EQ(world.windows.back(), 2);

    // Makes the rival the local player, so that the message about the lost quest reaches the fake.
    game::rulesLocalPlayer() = 3;
    rules::grantQuestReward(hero, site);
    ASSERT_EQ(world.transfers.size(), 2u);
    // Two transfers are expected in this order: the delivered goods are taken first, then the
    // reward is given.
    EXPECT_FALSE(world.transfers[0].give);
    EXPECT_EQ(world.transfers[0].amounts[2], 500);  // the delivered amount, of resource "S"
    EXPECT_TRUE(world.transfers[1].give);
    EXPECT_EQ(world.transfers[1].amounts[1], 150);
    EXPECT_FALSE(rules::questRecord(3).active);  // the rival loses it and sees text 188
    EXPECT_EQ(world.messages, std::vector<int>{188});
    EXPECT_EQ(rules::questsDone(0), 1);
    EXPECT_EQ(world.experience, 20);
    EXPECT_FALSE(site.offer);
    EXPECT_EQ(site.questResting, 1);
    // The offer is gone by now, yet its 120 seconds were used, so the timer has to be set before
    // the offer is dropped.
    EXPECT_EQ(site.questTimer, 100000 + 120 * 1000);  // the offer's rest time
    // Without an offer a site rests 240 s.
    rules::setQuestSiteTimer(site, 1);
    EXPECT_EQ(site.questTimer, 100000 + 240 * 1000);
}

TEST_F(QuestTest, ProgressCountsOnlyMatchingHostileEvents) {
    rules::QuestRecord& record = rules::questRecord(0);
    record.active = 1;
    record.offer.kind = rules::kQuestKillCode;
    std::strcpy(record.offer.target, "AHMX");
    // The one kill that counts: the code equals the target and the victim belongs to another
    // player who is no ally. Each of the next three calls breaks one of these conditions.
    rules::countQuestProgress(rules::kQuestUnitKilled, 0, 1, makeTypeCode("AHMX"), false);
    rules::countQuestProgress(rules::kQuestUnitKilled, 0, 1, makeTypeCode("AHIX"), false);
    rules::countQuestProgress(rules::kQuestUnitKilled, 0, 0, makeTypeCode("AHMX"), false);  // own unit
    world::setAllianceForTest(0, 2, true);
    rules::countQuestProgress(rules::kQuestUnitKilled, 0, 2, makeTypeCode("AHMX"), false);  // ally
    // Ends the alliance, so it does not affect the captures below or later tests.
    world::resetGameServicesForTest();
    EXPECT_EQ(record.progress, 1);
    record.offer.kind = rules::kQuestCaptureBuildings;
    rules::countQuestProgress(rules::kQuestBuildingCaptured, 0, 6, makeTypeCode("BXXX"), false);
    rules::countQuestProgress(rules::kQuestBuildingCaptured, 0, 4, makeTypeCode("BXXX"), false);
    // Exactly one of the two captures, from 6 and from 4, adds to the progress.
    EXPECT_EQ(record.progress, 2);
    record.offer.targetCount = 2;
    EXPECT_TRUE(rules::questFulfilled(0, record.offer));
    // Player 9 has no record. No expectation follows, so the check is that the call returns
    // without trouble.
    rules::countQuestProgress(rules::kQuestUnitKilled, 9, 1, 0, false);  // a player from outside
}

}  // namespace
