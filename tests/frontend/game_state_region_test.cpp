// The saved game's state region: its size in each revision, a filled game state written, clobbered
// and read back whole, and the values a region is refused for, with the running game left as it
// was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campaign/trigger_statistics.h"
#include "campaign/trigger_table.h"
#include "core/revision.h"
#include "frontend/front_end.h"
#include "frontend/game_lifecycle.h"
#include "frontend/game_state_region.h"
#include "frontend/saved_game.h"
#include "game/game_setup.h"
#include "net/control_authority.h"
#include "platform/byte_io.h"
#include "rules/game_data.h"
#include "rules/hero_record.h"
#include "rules/quests.h"
#include "rules/research.h"
#include "rules/resources.h"
#include "rules/side_hero_record.h"
#include "rules/type_code.h"
#include "ui/card_services.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the region from the global game state, so two calls can be compared to see whether that
// state changed in between. The call has an effect of its own: it brings the local side's
// equipment into the current hero, which two of the tests below look at.
Bytes regionBytes() {
    Bytes bytes;
    platform::ByteWriter out(bytes);
    frontend::writeGameStateRegion(out);
    return bytes;
}

bool readRegion(const Bytes& bytes) {
    platform::ByteReader in(bytes);
    return frontend::readGameStateRegion(in);
}

// Every record the region holds back to its start (a map width the reader takes: no view here,
// so the game header's width stands for the map's).
void clearGameState() {
    game::resetGameSetup();
    game::currentScenarioFile().clear();
    game::gameHeader() = game::ScenarioHeader{};
    game::gameHeader().width = 64;
    game::gameMode() = game::kSinglePlayer;
    game::elapsedPlayTime() = 0;
    game::playStartClock() = 0;
    game::playerSideTable() = game::PlayerSideTable{};
    rules::researchState() = rules::ResearchState{};
    rules::missileTable() = rules::MissileTable{};
    rules::sideHeroRecords() = rules::SideHeroRecords{};
    rules::currentHero().clear();
    rules::clearQuestRecords();
    for (int side = 0; side < game::kSideCount; ++side) rules::resourceLimits(side) = rules::ResourceLimits{};
    net::computerSideFlags() = {};
    campaign::clearTriggerTable(campaign::triggerTable());
    campaign::resetPlayerStatistics();
}

// A game in play with a value in each of the region's records.
void fillGameState() {
    game::currentScenarioFile() = "Maps\\Twin Rivers.scn";
    game::PlayerHeader& second = game::playerHeader(1);
    second.active = 1;
    second.race = 7;
    second.colour = 3;
    second.startX = 40;
    second.resources[2] = 850;
    // Player 0 plays side 1, and -1 marks a player number without a side. The values here are made
    // to agree: sideOfPlayer[0] is 1, so playerOfSide[1] is 0, and with local player number 0 the
    // local side set below is 1.
    game::playerSideTable().sideOfPlayer = {1, 0, -1, -1, -1, -1, -1, -1};
    game::playerSideTable().playerOfSide[1] = 0;
    game::playerSideTable().localPlayerNumber = 0;
    game::localPlayer() = 1;
    game::gameSetupValues().victoryUnitPlaced[4] = 1;
    game::gameSetupValues().flagCount = 3;
    // 200 does not fit a signed byte, which would give it back as -56, so the read-back also
    // covers the width of the stored value.
    game::setSideAggression(2, 1, 200);
    std::strcpy(rules::sideHeroRecord(1).name, "Aldric");
    rules::sideHeroRecord(1).level = 12;
    // Side 1 is the local side, so writing the region copies this slot into the current hero; 77
    // is the mark the read-back test looks for there.
    rules::sideHeroRecord(1).equipment[4].values[0] = 77;
    rules::sideHeroRecord(3).maxHitPoints = 310;
    rules::currentHero().setName("Aldric");
    rules::currentHero().setLevel(12);
    game::gameOptions().victoryCondition = 5;
    game::gameOptions().armyPoints = 400;
    rules::ResearchState& research = rules::researchState();
    research.counts[1] = 1;
    research.lists[1][0] = rules::makeTypeCode("PFAR");
    research.typeBonuses[1][10][rules::kBonusDamage] = 4;
    research.switches[rules::kSwitchPGRA][1] = 1;
    research.chosenUnits[2][1] = rules::makeTypeCode("AKNI");
    research.movementBonus[1] = 2;
    research.schoolBonus[5][9] = 6;
    rules::resourceLimits(1).limits[3] = 2500;
    rules::questsDone(1) = 2;
    net::computerSideFlags()[2] = 1;
    campaign::Trigger& trigger = campaign::triggerTable().triggers[0];
    trigger.inUse = 1;
    trigger.condition = 4;
    std::strcpy(trigger.name, "Bridge");
    campaign::triggerTable().count = 1;
    campaign::unitStatistics(1).created = 40;
    campaign::buildingStatistics(2).lost = 6;
    campaign::resourceStatistics(1).gathered[0] = 9000;
    campaign::capturedBuildings(1) = 2;
    campaign::announcerThreshold() = 99;
    game::gameHeader().width = 192;
    std::strcpy(game::gameHeader().title, "Twin Rivers");
    rules::questRecord(1).active = 1;
    // Both this deadline and the elapsed time below are larger than 65535, so a field cut to 16
    // bits would not bring them back.
    rules::questRecord(1).deadline = 600000;
    game::elapsedPlayTime() = 125000;
    game::playStartClock() = 30000;
    game::sideGameState(2).out = 1;
    std::strcpy(game::sideGameState(1).playerName, "Aldric");
    game::playerCount() = 3;
    game::setSidesAllied(1, 2, true);
    game::gameMode() = game::kCampaign;
    game::saveLock() = 1;
}

class GameStateRegion : public ::testing::Test {
protected:
    void SetUp() override { clearGameState(); }
    void TearDown() override {
        // The size test ends with the earlier revision selected; without this the tests after it
        // would write their regions in that layout.
        core::setRevision(core::RevisionId::Current);
        clearGameState();
    }
};

TEST_F(GameStateRegion, FillsItsRevisionsSizeExactlyAndReadsBackInIt) {
    const struct {
        core::RevisionId revision;
        size_t size;
    } cases[] = {{core::RevisionId::Current, 928984}, {core::RevisionId::Earlier, 1174876}};
    for (const auto& c : cases) {
        // The revision is selected before anything is filled or written, because regionBytes()
        // passes none: the writer and the reader follow the selected one, while
        // gameStateRegionSize is told which to answer for.
        core::setRevision(c.revision);
        clearGameState();
        fillGameState();
        EXPECT_EQ(frontend::gameStateRegionSize(c.revision), c.size);
        const Bytes bytes = regionBytes();
        EXPECT_EQ(bytes.size(), c.size);
        // Cleared first, so that the bytes written after the read can only match through what the
        // reader brought back.
        clearGameState();
        EXPECT_TRUE(readRegion(bytes));
        // Comparing two writes shows a field that the reader loses, but not one that the writer
        // leaves out both times, so the next test also looks at single values.
        EXPECT_EQ(regionBytes(), bytes);
        // A region one byte short is refused.
        EXPECT_FALSE(readRegion(Bytes(bytes.begin(), bytes.end() - 1)));
    }
}

TEST_F(GameStateRegion, AFilledGameComesBackWhole) {
    fillGameState();
    const Bytes saved = regionBytes();
    // The local hero's equipment went into the stored hero record first.
    EXPECT_EQ(rules::currentHero().equipment(4).values[0], 77u);
    clearGameState();
    // If the cleared state gave the same bytes, the comparison after the read would prove nothing,
    // so the test stops here.
    ASSERT_NE(regionBytes(), saved);

    ASSERT_TRUE(readRegion(saved));
    EXPECT_EQ(regionBytes(), saved);
    EXPECT_EQ(game::currentScenarioFile(), "Maps\\Twin Rivers.scn");
    EXPECT_EQ(game::playerHeader(1).race, 7);
    EXPECT_EQ(game::localPlayer(), 1);
    EXPECT_EQ(game::sideAggression(2, 1), 200);
    EXPECT_STREQ(rules::sideHeroRecord(1).name, "Aldric");
    EXPECT_EQ(rules::currentHero().level(), 12);
    EXPECT_EQ(rules::hasUpgrade(1, rules::makeTypeCode("PFAR")), 1);
    EXPECT_EQ(rules::researchState().schoolBonus[5][9], 6);
    EXPECT_EQ(campaign::triggerTable().count, 1);
    EXPECT_STREQ(campaign::triggerTable().triggers[0].name, "Bridge");
    EXPECT_EQ(campaign::unitStatistics(1).created, 40);
    // No map is loaded here; the 192 comes from the game header's width, which the region carried
    // in the map's place.
    EXPECT_EQ(frontend::loadedMapWidth(), 192);
    EXPECT_EQ(rules::questRecord(1).deadline, 600000);
    EXPECT_EQ(game::elapsedPlayTime(), 125000);
    EXPECT_EQ(game::playerCount(), 3);
    EXPECT_TRUE(game::sidesAllied(1, 2));
    EXPECT_EQ(game::gameMode(), game::kCampaign);
    EXPECT_STREQ(game::gameHeader().title, "Twin Rivers");
    // The game's lock on saving came back with it, and the game menu and the save key see it.
    EXPECT_TRUE(ui::CardServices().savingForbidden());
    // The lock is released by hand to show that the answer follows saveLock() and is not simply
    // true whatever the state.
    game::saveLock() = 0;
    EXPECT_FALSE(ui::CardServices().savingForbidden());
}

// With the neutral side as the local one there is no player's hero record to copy from, so the
// write must leave the current hero's slot as it was: 5 stays 5.
TEST_F(GameStateRegion, ALocalSideWithoutAPlayersHeroLeavesTheHerosEquipment) {
    rules::ItemSlot sword;
    sword.values[0] = 5;
    rules::currentHero().setEquipment(2, sword);
    game::localPlayer() = game::kNeutralSide;
    // Called only for what writing does to the current hero; the bytes are dropped.
    regionBytes();
    EXPECT_EQ(rules::currentHero().equipment(2).values[0], 5u);
}

TEST_F(GameStateRegion, AValueOutOfItsRangeRefusesTheRegionAndKeepsTheRunningGame) {
    const struct {
        const char* what;
        // Changes one value in a game that is otherwise accepted, so that a refusal can only be
        // due to that value.
        std::function<void()> spoil;
    } cases[] = {
        {"local side 6", [] { game::localPlayer() = 6; }},
        {"local side -1", [] { game::localPlayer() = -1; }},
        {"side of a player 6", [] { game::playerSideTable().sideOfPlayer[3] = 6; }},
        {"player of a side 8", [] { game::playerSideTable().playerOfSide[2] = 8; }},
        {"local player number 8", [] { game::playerSideTable().localPlayerNumber = 8; }},
        {"player count 7", [] { game::playerCount() = 7; }},
        {"trigger count 129", [] { campaign::triggerTable().count = 129; }},
        {"trigger count -1", [] { campaign::triggerTable().count = -1; }},
        {"map width 32", [] { game::gameHeader().width = 32; }},
        {"map width 1024", [] { game::gameHeader().width = 1024; }},
        {"game mode 5", [] { game::gameMode() = 5; }},
        {"race 20", [] { game::playerHeader(4).race = 20; }},
        {"colour 7", [] { game::playerHeader(0).colour = 7; }},
        {"missile count 85", [] { rules::missileTable().count = 85; }},
    };
    for (const auto& c : cases) {
        // Undoes the previous case's spoiled value, which filling alone would not always do:
        // fillGameState() sets no race for player 4, for example.
        clearGameState();
        fillGameState();
        c.spoil();
        const Bytes spoiled = regionBytes();

        clearGameState();
        fillGameState();
        // Gives the running game a width that none of the spoiled regions has (320, not 192, 32 or
        // 1024), so a reader that stored the header before it met the bad value would be noticed
        // below.
        game::gameHeader().width = 320;
        const Bytes running = regionBytes();
        EXPECT_FALSE(readRegion(spoiled)) << c.what;
        EXPECT_EQ(regionBytes(), running) << c.what;
    }
}

// The header beside the region: the display width a load switches to comes from its class, and a
// class outside the four widths is the narrowest.
TEST(SaveHeaderDisplayClass, OutsideTheFourWidthsIsEightHundred) {
    const struct {
        int16_t stored, read;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {0x7FFF, 0}};
    for (const auto& c : cases) {
        auto header = std::make_unique<ui::SaveHeader>();
        header->displayClass = c.stored;
        Bytes bytes(frontend::kSaveHeaderSizeBytes);
        frontend::writeSaveHeader(bytes.data(), *header);
        // The bytes are read back into the header they came from, so a class such as 4 is still in
        // it until the reader replaces it with 0.
        ASSERT_TRUE(frontend::readSaveHeaderBytes(bytes.data(), bytes.size(), *header)) << c.stored;
        EXPECT_EQ(header->displayClass, c.read) << c.stored;
    }
}

}  // namespace
