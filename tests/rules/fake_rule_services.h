/*
 * Lets the rules run without a live game: questions are answered from maps and flags that a test
 * fills, and orders to the outside are appended to lists that it can inspect. The fixture owns one
 * fake, hands its address to the rules in SetUp and withdraws it in TearDown, before the fake is
 * destroyed. Its helpers write type rows and held research straight into the global tables that
 * SetUp has emptied.
 */
#pragma once
// Rule services for tests: hero hit points, timed effects and dice set by the test; sent
// commands, announcements and texts recorded.
#include "frontend/front_end.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/research.h"
#include "rules/rule_services.h"
#include "rules/type_records.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace rulestest {

class FakeRuleServices : public rules::RuleServices {
public:
    // A player without an entry gives -1, meaning no hero, which the rules tell apart from a hero
    // at 0.
    int heroHitPoints(int player) override { return heroHp.count(player) ? heroHp[player] : -1; }
    // -1 stands for no such effect, so an effect of strength 0 can still be told from a missing
    // one.
    int heroEffectStrength(int player, int kind) override {
        auto it = effects.find({player, kind});
        return it == effects.end() ? -1 : it->second;
    }
    int heroDiscount(int player) override { return discount.count(player) ? discount[player] : 0; }
    // The key's presence decides, not the stored value; remote below works the same way.
    bool isComputerPlayer(int player) override { return computer.count(player) > 0; }
    bool noItemsOption() override { return noItems; }
    int campaignBonus(int, int, int) override { return campaign; }
    // Records the request, then hands out the queued dice in order, and 1 once the queue is empty.
    // A queued value is returned as it is, without being checked against count and sides.
    int roll(int count, int sides) override {
        rolls.push_back({count, sides});
        if (dice.empty()) return 1;
        const int value = dice.front();
        dice.pop_front();
        return value;
    }
    // Shares the queue and the record with roll, so a test queues dice in the order of both kinds
    // of call.
    int localRoll(int count, int sides) override { return roll(count, sides); }
    bool isTutorial() override { return tutorial; }
    // With remote empty, every player counts as controlled here.
    bool controlsPlayer(int player) override { return !remote.count(player); }
    bool isMultiplayer() override { return multiplayer; }
    void sendCommand(int code, const std::vector<uint8_t>& payload) override { commands.push_back({code, payload}); }
    void announce(int event) override { announcements.push_back(event); }
    void showText(int number) override { texts.push_back(number); }
    void requestCriticalSound(int32_t id) override { criticalSounds.push_back(id); }
    void rebuildSideHero(int player) override { rebuilt.push_back(player); }
    void researchObjectEffect(int player, uint32_t code) override { objectEffects.push_back({player, code}); }
    void summonUnit(int player, uint32_t code, int32_t building) override { summoned.push_back({player, code, building}); }
    void chooseOfferedUnit(int player) override { choosing.push_back(player); }
    void schoolBonusMessage(int text, int amount, int school) override { schoolMessages.push_back({text, amount, school}); }

    std::map<int, int> heroHp, discount;
    // Keyed by player and effect kind; the value is the strength.
    std::map<std::pair<int, int>, int> effects;
    std::map<int, bool> computer, remote;
    bool noItems = false, tutorial = false, multiplayer = false;
    int campaign = 0;
    std::vector<int> choosing;  // the players asked to pick an offered unit
    std::deque<int> dice;
    std::vector<std::pair<int, int>> rolls;
    std::vector<std::pair<int, std::vector<uint8_t>>> commands;
    std::vector<int> announcements, texts, rebuilt;
    std::vector<int32_t> criticalSounds;
    std::vector<std::pair<int, uint32_t>> objectEffects;
    struct Summon {
        int player;
        uint32_t code;
        int32_t building;
    };
    std::vector<Summon> summoned;
    struct SchoolMessage {
        int text, amount, school;
    };
    std::vector<SchoolMessage> schoolMessages;
};

// Installs the fake, empties the research state and the type tables, and restores all at the end.
class RuleServicesTest : public ::testing::Test {
protected:
    // May be called again within a test to start over. It does not touch the fake, so hit points,
    // effects and dice set earlier stay.
    void SetUp() override {
        rules::setRuleServices(&fake);
        rules::researchState() = rules::ResearchState{};
        // Only the counts go to 0. Old rows stay in memory until fillRow overwrites them.
        rules::typeTables().armyCount = 0;
        rules::typeTables().buildingCount = 0;
        game::resetGameSetup();
        game::resetGameRulesState();
        game::gameMode() = game::kSinglePlayer;
    }
    void TearDown() override {
        rules::setRuleServices(nullptr);
        rules::researchState() = rules::ResearchState{};
        rules::typeTables().armyCount = 0;
        rules::typeTables().buildingCount = 0;
        game::resetGameSetup();
        game::resetGameRulesState();
        game::gameMode() = game::kSinglePlayer;
    }
    // Adds an ordinary unit type row or a building type row; returns its index.
    int addUnitType(const char* code, std::initializer_list<int16_t> cost, int16_t time) {
        rules::TypeTables& tables = rules::typeTables();
        return fillRow(tables.armies, tables.armyCount, code, cost, time);
    }
    int addBuildingType(const char* code, std::initializer_list<int16_t> cost, int16_t time) {
        rules::TypeTables& tables = rules::typeTables();
        return fillRow(tables.buildings, tables.buildingCount, code, cost, time);
    }
    // Serves both tables, whose rows share the fields code, cost and buildTime. The cost list may
    // be shorter than the row's array but not longer; the rest stays 0, so {} makes a free type.
    template <typename Row>
    static int fillRow(Row* rows, uint16_t& count, const char* code, std::initializer_list<int16_t> cost, int16_t time) {
        // The count is taken by reference, so this step also makes the new row visible to the
        // rules.
        const int row = count++;
        rows[row] = Row{};
        rows[row].code = rules::makeTypeCode(code);
        int r = 0;
        for (int16_t c : cost) rows[row].cost[r++] = c;
        rows[row].buildTime = time;
        return row;
    }
    // Appends without looking for duplicates: holding PFM0 and then PFM2 leaves both in the
    // player's list.
    void hold(int player, const char* code) {
        rules::ResearchState& state = rules::researchState();
        state.lists[player][state.counts[player]++] = rules::makeTypeCode(code);
    }

    FakeRuleServices fake;
};

}  // namespace rulestest
