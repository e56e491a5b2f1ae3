// The campaign rules on small campaigns built in memory: locations and their menus, conditions and
// effects, actions with their diplomacy and rewards, the pending battle, ambushes, companions,
// bonuses, opponent strength, battle ratings and hints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/campaign.h"
#include "campaign/campaign_hooks.h"
#include "campaign/campaign_rules.h"
#include "core/app_globals.h"
#include "core/archive_manager.h"
#include "core/dice.h"
#include "core/settings.h"
#include "core/user_folders.h"
#include "datakit/archive_writer.h"
#include "datakit/campaign_hints_writer.h"
#include "datakit/interface_writer.h"
#include "datakit/items_writer.h"
#include "platform/shell_folders.h"
#include "rules/hero_race_counts.h"
#include "rules/hero_record.h"
#include "rules/item_table.h"
#include "support/temp_folder.h"
#include "ui/interface_manager.h"

namespace {

using namespace campaign;

// What the rules asked of the screens.
struct Calls {
    // The hooks below append to these lists in call order, so a test can check both what was asked
    // for and how often.
    std::vector<std::string> cutScenes;
    std::vector<int> items;
    std::vector<std::vector<std::string>> notices;
    int easierOffers = 0;
    std::vector<std::string> scenarios;
    // Unlike the other fields this is an input: a test sets it, and the readBattleScenario hook
    // hands it to the rules as the scenario's active sides.
    bool scenarioActive[8] = {};
};
// The hook lambdas capture nothing and reach their record through this one object. SetUp empties
// it before each test, and some tests empty it again halfway to look at a single later call.
Calls calls;

// The campaign state, hooks, hero, item table and app globals are shared by the whole process, so
// the fixture puts them in a known state before each test. The static helpers write straight into
// the campaign's arrays and counters, in place of a loaded campaign file.
class CampaignRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCampaign();
        calls = Calls{};
        CampaignHooks& hooks = campaignHooks();
        hooks.playCutScene = [](const char* name) { calls.cutScenes.emplace_back(name); };
        hooks.openFoundItem = [](int16_t item) { calls.items.push_back(item); };
        // A notice arrives as exactly four C strings. They are copied into std::string here, so
        // the record does not depend on how long the rules keep their buffers.
        hooks.showCampaignNotice = [](const char* const lines[4]) {
            calls.notices.emplace_back(lines, lines + 4);
        };
        hooks.offerEasierDifficulty = [] { ++calls.easierOffers; };
        // The hook reports success with whatever flags the test has set. Both arrays hold eight
        // entries, one for each side slot of a map.
        hooks.readBattleScenario = [](const char* name, bool active[8]) {
            calls.scenarios.emplace_back(name);
            std::copy(calls.scenarioActive, calls.scenarioActive + 8, active);
            return true;
        };
        rules::currentHero().clear();
        rules::heroRaceWins() = {};
        // Taking the message also empties it, so this discards one that an earlier test may have
        // left behind. Without it a later check for an empty message could fail.
        takeRewardMessage();
        // Two default items are enough for the reward test, where item 2 can be opened and item 3
        // does not exist.
        std::vector<datakit::ItemSpec> items(2);
        rules::itemTable().readItemsFile(folder.write("Items.xml", datakit::itemsXml(items, {})).c_str());
        openStrings();
    }
    // The interface pointer refers to a member of this fixture, and the archives pointer may refer
    // to a local of the test body, so both are dropped before the next test can follow them.
    void TearDown() override {
        core::appGlobals().interface = nullptr;
        core::appGlobals().archives = nullptr;
        campaignHooks() = CampaignHooks{};
        resetCampaign();
    }

    // Every string group the rules read, entry i of group g reading "g/i".
    void openStrings() {
        // Because each text spells out its own group and entry, an expected string such as "340/2"
        // shows exactly which entry a rule looked up.
        datakit::InterfaceSource s;
        for (int g : {83, 327, 334, 335, 336, 337, 338, 339, 340, 341, 351, 352, 353, 354}) {
            std::vector<std::string> texts;
            for (int i = 0; i < 8; ++i) texts.push_back(std::to_string(g) + "/" + std::to_string(i));
            datakit::setStringGroup(s, static_cast<size_t>(g), texts);
        }
        // The travel labels as the data has them.
        s.groups[327][2] = "To %s, %d days";
        // Entry 3 takes only the road's text and no number. It serves a journey of one day, while
        // entry 2 serves longer ones, so 4 days gives "To road to LOC_SLOW, 4 days".
        s.groups[327][3] = "To %s, one day";
        ASSERT_TRUE(datakit::writeInterface(folder / "Test.xci", folder / "XCIStrings35DR.txt", s));
        strings.setLanguageFolder((folder.path() + "/").c_str());
        ASSERT_TRUE(strings.readInterfaceFile((folder / "Test.xci").c_str())) << strings.lastError;
        core::appGlobals().interface = &strings;
    }

    // Returns a reference to the live state, so writes made through it are what the rules see on
    // their next call.
    static Campaign& c() { return campaignState(); }

    // Returns the index of the new location, which is the count before it was raised. The first
    // location added is therefore 0, and tests use these indexes directly as location numbers.
    // There is no bounds check.
    static int addLocation(const char* code, int32_t x = 0, int32_t y = 0, bool shown = true) {
        const int i = c().locationCount++;
        CampaignLocation& l = c().locations[i];
        copyField(l.code, code);
        // The name differs from the code, so a test can tell which of the two a function returned.
        copyField(l.name, (std::string("Name of ") + code).c_str());
        l.x = x;
        l.y = y;
        l.shown = shown ? 1 : 0;
        return i;
    }
    // A link each way, as resolved data has them.
    static void link(int a, int b, int16_t days, bool land = true) {
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            CampaignLocation& l = c().locations[from];
            // Takes the next free slot of this end's list. The text and index written below always
            // describe the other end, so each direction has its own label.
            LocationLink& k = l.links[l.linkCount++];
            copyField(k.code, c().locations[to].code);
            copyField(k.text, (std::string("road to ") + c().locations[to].code).c_str());
            k.travelTime = days;
            k.location = static_cast<int16_t>(to);
            k.land = land ? 1 : 0;
        }
    }
    // With the default location of -1 the action goes only into the campaign's list and into no
    // location's menu. It can still be reached by its index, as a pending battle does.
    static CampaignAction& addAction(const char* code, int32_t type, int location = -1) {
        const int i = c().actionCount++;
        CampaignAction& a = c().actions[i];
        copyField(a.code, code);
        a.type = type;
        if (location >= 0) {
            CampaignLocation& l = c().locations[location];
            // Code and index must go into the same slot, so the count is raised only by the second
            // write.
            copyField(l.actionCodes[l.actionCount], code);
            l.actionIndexes[l.actionCount++] = static_cast<int16_t>(i);
        }
        return a;
    }
    // A negative location adds a global variable; any other adds one to that location. The two
    // tables are separate, so the same name may stand in both.
    static CampaignVariable& addVariable(int location, const char* name, int32_t value) {
        CampaignVariable& v = location < 0 ? c().globals[c().globalCount++]
                                           : c().locations[location].variables[c().locations[location].variableCount++];
        copyField(v.name, name);
        v.value = value;
        return v;
    }
    // Builds a condition that tests a variable. Tests that need an effect start from this too and
    // then change the kind to victory or defeat, since tests and effects share one structure and
    // one list.
    static CampaignCondition check(const char* name, int32_t op, int32_t value, bool global = false) {
        CampaignCondition k;
        k.kind = kConditionCheck;
        k.global = global ? 1 : 0;
        copyField(k.variable, name);
        k.operation = op;
        k.value = value;
        return k;
    }
    // What data means depends on the type: an amount of crowns or experience, an item number, a
    // bonus index, or the value to store. The name is the variable to set, or the file name for a
    // video reward. The text is what takeRewardMessage later returns.
    static CampaignReward reward(int32_t type, int16_t data, const char* text = "", const char* name = "") {
        CampaignReward r;
        r.type = type;
        r.data = data;
        copyField(r.text, text);
        copyField(r.variable, name);
        return r;
    }

    testsupport::TempFolder folder;
    // The app globals point at this member while a test runs, so TearDown must clear that pointer
    // before the fixture is destroyed.
    ui::InterfaceManager strings;
};

TEST_F(CampaignRulesTest, DateCountsYearsOf365DaysFrom3800) {
    // Day 0 is the first day of 3800, so the day of the year is day % 365 + 1 and the year is 3800
    // + day / 365. Day 365 gives 1 and 3801; day 730 gives 1 and 3802, as no year has a leap day.
    const struct { int32_t day; int dayOfYear, year; } cases[] = {{0, 1, 3800}, {364, 365, 3800}, {365, 1, 3801}, {730, 1, 3802}};
    for (const auto& k : cases) {
        // Advancing adds to the current day, so each case has to start again from 0.
        c().day = 0;
        advanceCampaignDate(k.day);
        EXPECT_EQ(campaignDayOfYear(), k.dayOfYear) << k.day;
        EXPECT_EQ(campaignYear(), k.year) << k.day;
    }
}

TEST_F(CampaignRulesTest, ConditionsReadTheGlobalOrTheLocationVariableAndCompareByOperation) {
    const int here = addLocation("LOC_A");
    // Both variables are called "v" but hold 10 and 3, so a lookup in the wrong table gives a
    // different answer.
    addVariable(-1, "v", 10);
    addVariable(here, "v", 3);
    c().diplomacy[4] = -5;
    CampaignCondition diplomacy;
    diplomacy.kind = kConditionDiplomacy;
    diplomacy.operation = kOpLess;
    diplomacy.value = -4;
    // A condition on diplomacy passes without a location because ratings belong to the campaign:
    // race 4 stands at -5, which is less than -4. Bad input, such as a missing variable, a race
    // out of range or an assigning operation, makes the test fail. A defeat effect passes, so
    // effects in an action's list do not block it.
    const struct { CampaignCondition k; int location; bool passes; const char* what; } cases[] = {
        {check("v", kOpEqual, 10, true), here, true, "global"},
        {check("v", kOpEqual, 3, false), here, true, "the location's"},
        {check("v", kOpEqual, 10, false), here, false, "the location's is not the global one"},
        {check("v", kOpGreater, 2), here, true, "gt"},
        {check("v", kOpLess, 3), here, false, "lt"},
        {check("v", kOpGreaterEqual, 3), here, true, "ge"},
        {check("v", kOpLessEqual, 2), here, false, "le"},
        {check("v", kOpNotEqual, 3), here, false, "ne"},
        {check("v", kOpAssign, 3), here, false, "an effect's operation tests nothing"},
        {check("missing", kOpNotEqual, 0), here, false, "missing variable"},
        {check("v", kOpEqual, 3), -1, false, "no location"},
        {[&] { auto k = diplomacy; k.side = 4; return k; }(), -1, true, "diplomacy"},
        {[&] { auto k = diplomacy; k.side = 20; return k; }(), -1, false, "race outside the twenty"},
        {[&] { auto k = diplomacy; k.side = -1; return k; }(), -1, false, "negative race"},
        {[] { CampaignCondition k; k.kind = kConditionDefeat; return k; }(), here, true, "an effect passes"},
    };
    for (const auto& k : cases) EXPECT_EQ(testCampaignCondition(k.location, k.k), k.passes) << k.what;
}

TEST_F(CampaignRulesTest, EffectsApplyOnTheirOutcomeToTheNamedVariable) {
    const int here = addLocation("LOC_A");
    // Both variables start at 5 under one name, so each case can also check that the other one was
    // left alone.
    CampaignVariable& global = addVariable(-1, "g", 5);
    CampaignVariable& local = addVariable(here, "g", 5);
    const auto effect = [](int32_t kind, int32_t op, int32_t value, bool isGlobal, const char* name = "g") {
        CampaignCondition k = check(name, op, value, isGlobal);
        k.kind = kind;
        return k;
    };
    // An effect applies only if its kind matches the outcome, its operation changes a value and
    // its variable exists. The first case adds 2 to the global 5 and gives 7; the same effect
    // after a loss returns false and leaves 5.
    const struct { CampaignCondition k; bool won; bool applied; int32_t global, local; } cases[] = {
        {effect(kConditionVictory, kOpAdd, 2, true), true, true, 7, 5},
        {effect(kConditionVictory, kOpAdd, 2, true), false, false, 5, 5},
        {effect(kConditionDefeat, kOpAssign, 9, false), false, true, 5, 9},
        {effect(kConditionDefeat, kOpAssign, 9, false), true, false, 5, 5},
        {effect(kConditionCheck, kOpAssign, 9, false), true, false, 5, 5},
        {effect(kConditionVictory, kOpEqual, 9, false), true, false, 5, 5},
        {effect(kConditionVictory, kOpAssign, 9, false, "none"), true, false, 5, 5},
    };
    for (const auto& k : cases) {
        // Cases must not build on each other, so both values go back to 5 before each one.
        global.value = local.value = 5;
        EXPECT_EQ(applyCampaignEffect(here, k.won, k.k), k.applied);
        EXPECT_EQ(global.value, k.global);
        EXPECT_EQ(local.value, k.local);
    }
}

TEST_F(CampaignRulesTest, StandingAndMenuRowsFollowTheCurrentLocationAndItsLinks) {
    const int here = addLocation("LOC_HERE");
    const int near = addLocation("LOC_NEAR");
    const int hidden = addLocation("LOC_HIDDEN", 0, 0, false);
    const int far = addLocation("LOC_FAR");
    const int slow = addLocation("LOC_SLOW");
    // This is the only link that is not by land. LOC_FAR hangs on LOC_NEAR alone, so it is shown
    // but cannot be reached directly from the current location.
    link(here, near, 1, false);
    link(here, hidden, 2);
    link(here, slow, 4);
    link(near, far, 3);
    addVariable(here, "open", 0);
    // This condition needs "open" to be 1 while the variable is 0, so the action must be left out
    // of the menu.
    addAction("ACT_SHUT", kActionMessage, here).conditions[0] = check("open", kOpEqual, 1);
    c().actions[0].conditionCount = 1;
    CampaignAction& passing = addAction("ACT_OPEN", kActionMessage, here);
    copyField(passing.message, "hello");
    // Passing false moves the current location without revealing its neighbours, so LOC_HIDDEN
    // stays hidden for the checks below.
    setCurrentLocation(here, false);

    // Standing is 0 for the current location, 1 for a shown neighbour, 2 for a shown place without
    // a direct link, and 3 for a hidden one, even if linked. An index that names no location also
    // gives 3.
    EXPECT_EQ(locationStanding(here), 0);
    EXPECT_EQ(locationStanding(near), 1);
    EXPECT_EQ(locationStanding(hidden), 3);
    EXPECT_EQ(locationStanding(far), 2);
    EXPECT_EQ(locationStanding(99), 3);

    // The current location lists its passing actions, and a direct neighbour lists a travel row
    // instead. Information and leave close each list that is not empty. LOC_FAR has no link from
    // here and so gets no travel row; a hidden location gets no rows at all.
    const struct { int location; std::vector<std::pair<int32_t, std::string>> rows; } cases[] = {
        {here, {{kActionMessage, ""}, {kActionInformation, "327/0"}, {kActionLeave, "327/1"}}},
        {near, {{kActionTravel, "To road to LOC_NEAR, one day"}, {kActionInformation, "327/0"}, {kActionLeave, "327/1"}}},
        {slow, {{kActionTravel, "To road to LOC_SLOW, 4 days"}, {kActionInformation, "327/0"}, {kActionLeave, "327/1"}}},
        {far, {{kActionInformation, "327/0"}, {kActionLeave, "327/1"}}},
        {hidden, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(c().locations[k.location].code);
        EXPECT_EQ(countLocationActions(k.location), static_cast<int>(k.rows.size()));
        LocationAction row;
        for (size_t i = 0; i < k.rows.size(); ++i) {
            // Asserted rather than expected, because after a failure the checks below would read a
            // row left over from an earlier call.
            ASSERT_TRUE(getLocationAction(k.location, static_cast<int>(i), row));
            EXPECT_EQ(row.type, k.rows[i].first);
            EXPECT_EQ(std::string(row.label), k.rows[i].second);
            EXPECT_EQ(row.location, k.location);
            EXPECT_STREQ(row.locationCode, c().locations[k.location].code);
        }
        // The row count itself is the first index that must be refused.
        EXPECT_FALSE(getLocationAction(k.location, static_cast<int>(k.rows.size()), row));
    }
    LocationAction row;
    // Rows are numbered after the conditions are applied, so row 0 is ACT_OPEN although it is the
    // second action of the location.
    ASSERT_TRUE(getLocationAction(here, 0, row));
    EXPECT_STREQ(row.code, "ACT_OPEN");
    EXPECT_STREQ(row.message, "hello");
    ASSERT_TRUE(getLocationAction(near, 0, row));
    EXPECT_EQ(row.destination, near);
    EXPECT_EQ(row.travelTime, 1);
    EXPECT_STREQ(row.name, "road to LOC_NEAR");

    // The link was made with land set to false. Two locations without a link count as a land
    // route, so a caller that needs to know whether a road exists has to ask for its text instead.
    EXPECT_FALSE(isLandRoute(here, near));
    EXPECT_TRUE(isLandRoute(here, far));  // no link
    EXPECT_EQ(linkText(here, far), nullptr);
    EXPECT_EQ(linkTravelTime(here, far), 0);
}

TEST_F(CampaignRulesTest, RevealingShowsOnlyTheNeighboursThatMayBeEntered) {
    const int a = addLocation("LOC_A", 0, 0, false);
    const int open = addLocation("LOC_OPEN", 0, 0, false);
    const int shut = addLocation("LOC_SHUT", 0, 0, false);
    const int beyond = addLocation("LOC_BEYOND", 0, 0, false);
    link(a, open, 1);
    link(a, shut, 1);
    link(open, beyond, 1);
    addVariable(-1, "key", 0);
    CampaignLocation& s = c().locations[shut];
    // The neighbour may be entered only while the global "key" is 1. It starts at 0.
    s.conditions[s.conditionCount++] = check("key", kOpEqual, 1, true);

    // Passing true also shows the location itself and those direct neighbours whose conditions
    // pass. LOC_BEYOND is two links away and stays hidden.
    setCurrentLocation(a, true);
    EXPECT_EQ(c().currentLocation, a);
    EXPECT_STREQ(c().currentLocationCode, "LOC_A");
    EXPECT_TRUE(isLocationShown(a));
    EXPECT_TRUE(isLocationShown(open));
    EXPECT_FALSE(isLocationShown(shut));
    EXPECT_FALSE(isLocationShown(beyond));

    // Changing the variable shows nothing by itself. The conditions are tested again only when the
    // location is revealed again.
    c().globals[0].value = 1;
    revealLocationAndNeighbours(a);
    EXPECT_TRUE(isLocationShown(shut));
}

TEST_F(CampaignRulesTest, FindLocationAtPicksTheNearestWithinTheBox) {
    addLocation("LOC_A", 100, 100);
    addLocation("LOC_B", 110, 100);
    addLocation("LOC_HIDDEN", 104, 100, false);
    addLocation("LOC_FAR", 5000, 5000);
    // At x 103 the hidden location is nearest, 1 away, but is skipped, so LOC_A at 3 wins over
    // LOC_B at 7. With hidden ones allowed, x 104 finds index 2. The last point lies within the
    // 3000 asked for and still finds nothing, so a smaller limit applies as well.
    const struct { int32_t x, y, distance; bool shownOnly; int found; } cases[] = {
        {103, 100, 20, true, 0},  {108, 100, 20, true, 1},   {104, 100, 20, false, 2},
        {130, 100, 5, true, -1},  {5000, 3000, 3000, true, -1},  // nearest is 2000 away: too far
    };
    for (const auto& k : cases) EXPECT_EQ(findLocationAt(k.x, k.y, k.distance, k.shownOnly), k.found) << k.x;
}

TEST_F(CampaignRulesTest, DiplomacyChangesStopAtTheirLimitsAndNoticeAtMostFourNewAttitudes) {
    CampaignAction battle;
    battle.type = kActionBattle;
    // A change is held at its limit, but a rating already past that limit is not pulled back: 12 +
    // 5 stops at 14, while 15 with the same maximum stays 15. The order of the list matters, since
    // only the first four changes of class are reported.
    const struct { int16_t race, rating, modification, minimum, maximum, after; } changes[] = {
        {0, 12, 5, -20, 14, 14},   // rises to the maximum
        {1, 15, 5, -20, 14, 15},   // already above it
        {2, -3, -5, -6, 20, -6},   // falls to the minimum: class 2 -> 3
        {3, -7, -5, -6, 20, -7},   // already below it
        {25, 0, 5, -20, 20, 0},    // no such race
        {9, 4, 1, -20, 20, 5},     // class 2 -> 1
        {17, 14, 1, -20, 20, 15},  // class 1 -> 0
        {10, 15, -11, -20, 20, 4}, // class 0 -> 2
        {11, 5, -1, -20, 20, 4},   // class 1 -> 2: a fifth notice, not shown
    };
    for (const auto& d : changes) {
        // Race 25 has no rating to set, but its change still goes into the battle, so the rules
        // themselves have to skip it.
        if (d.race < kCampaignRaces) c().diplomacy[d.race] = d.rating;
        battle.battle.diplomacy[battle.battle.diplomacyCount++] = {d.race, d.modification, d.minimum, d.maximum};
    }
    runCampaignAction(battle, 1);
    for (const auto& d : changes) {
        if (d.race >= kCampaignRaces) continue;
        EXPECT_EQ(c().diplomacy[d.race], d.after) << d.race;
    }
    // One call carries all four lines. They belong to races 2, 9, 17 and 10; races 0, 1 and 3
    // stayed within their class and take up no line.
    ASSERT_EQ(calls.notices.size(), 1u);
    EXPECT_EQ(calls.notices[0], (std::vector<std::string>{"340/2", "337/1", "351/1", "339/2"}));

    calls = Calls{};
    runCampaignAction(battle, 0);  // a lost battle changes nothing
    EXPECT_TRUE(calls.notices.empty());
    // Race 9 has a change of +1 with room up to 20, so applying it after the lost battle would
    // have made this 6.
    EXPECT_EQ(c().diplomacy[9], 5);
}

TEST_F(CampaignRulesTest, RewardsOfAWonBattleOrAChosenOption) {
    const int here = addLocation("LOC_A");
    addVariable(here, "flag", 0);
    // Bonuses 0 to 3 exist, so the rewards below that name bonus 20 or -1 refer to none, while
    // bonus 3 is the last valid one.
    c().bonusCount = 4;
    CampaignAction& battle = addAction("ACT_BATTLE", kActionBattle, here);
    // The variable reward looks for "flag" at the action's location, so without this it would find
    // nothing to set.
    battle.location = static_cast<int16_t>(here);
    const CampaignReward rewards[] = {reward(kRewardCrowns, 50, "fifty crowns"), reward(kRewardXp, 30),
                                      reward(kRewardItem, 2, "a sword"), reward(kRewardVariable, 7, "", "flag")};
    std::copy(std::begin(rewards), std::end(rewards), battle.battle.rewards);
    battle.battle.rewardCount = 4;
    rules::currentHero().setExperience(100);

    // The return value is the experience gained, here 30, which takes the hero from 100 to 130.
    EXPECT_EQ(runCampaignAction(battle, 1), 30);
    EXPECT_EQ(c().crowns, 50);
    EXPECT_EQ(rules::currentHero().experience(), 130);
    EXPECT_EQ(calls.items, std::vector<int>{2});
    EXPECT_EQ(c().locations[here].variables[0].value, 7);
    EXPECT_EQ(c().day, 1);
    // Only one message is kept. "a sword" replaced "fifty crowns", and the variable reward after
    // it has no text and so did not clear it. Reading the message empties it.
    EXPECT_STREQ(takeRewardMessage(), "a sword");
    EXPECT_STREQ(takeRewardMessage(), "");

    // Lost: no reward, and a hero of few battles is offered the easier difficulty.
    rules::currentHero().setValue348(5);
    EXPECT_EQ(runCampaignAction(battle, 0), 0);
    EXPECT_EQ(c().crowns, 50);
    EXPECT_EQ(calls.easierOffers, 1);
    // At 5 the easier difficulty was offered and at 6 it no longer is, so the count stays at 1.
    rules::currentHero().setValue348(6);
    runCampaignAction(battle, 0);
    EXPECT_EQ(calls.easierOffers, 1);

    // The experience lock keeps the hero's experience; rewards that name nothing do nothing.
    rules::currentHero().setProgressLocked(true);
    // Each of these four must leave everything unchanged: the experience because of the lock, the
    // item and both bonuses because they do not exist. Their texts must not become the reward
    // message either.
    const CampaignReward nothing[] = {reward(kRewardXp, 30), reward(kRewardItem, 3, "no such item"),
                                      reward(kRewardBonus, 20, "no such bonus"), reward(kRewardBonus, -1, "none")};
    std::copy(std::begin(nothing), std::end(nothing), battle.battle.rewards);
    calls = Calls{};
    EXPECT_EQ(runCampaignAction(battle, 1), 0);
    EXPECT_EQ(rules::currentHero().experience(), 130);
    EXPECT_TRUE(calls.items.empty());
    EXPECT_STREQ(takeRewardMessage(), "");

    // A choice gives the chosen option's rewards only; a variable reward without a location nothing.
    CampaignAction choice;
    choice.type = kActionChoice;
    choice.choice.rewards[0][0] = reward(kRewardBonus, 3, "a blessing");
    // This action has no location, so there is no place to look for "flag". It keeps its 7 instead
    // of becoming 9.
    choice.choice.rewards[0][1] = reward(kRewardVariable, 9, "", "flag");
    choice.choice.rewardCount[0] = 2;
    choice.choice.rewards[1][0] = reward(kRewardVideo, 0, "", "Scene.bik");
    choice.choice.rewardCount[1] = 1;
    // For a choice the second argument is the index of the option, whereas for a battle it tells
    // whether it was won.
    runCampaignAction(choice, 0);
    EXPECT_EQ(c().bonusOwned[3], 1);
    EXPECT_EQ(c().locations[here].variables[0].value, 7);
    EXPECT_TRUE(calls.cutScenes.empty());
    EXPECT_STREQ(takeRewardMessage(), "a blessing");
    runCampaignAction(choice, 1);
    EXPECT_EQ(calls.cutScenes, std::vector<std::string>{"Scene.bik"});
    // Six actions ran in this test, four battles and two choices, and each took one day whatever
    // its outcome.
    EXPECT_EQ(c().day, 6);
}

TEST_F(CampaignRulesTest, ActionsApplyTheirEffectsAndRevealWhereTheyRan) {
    const int here = addLocation("LOC_A", 0, 0, false);
    const int next = addLocation("LOC_B", 0, 0, false);
    link(here, next, 2);
    addVariable(here, "won", 0);
    CampaignAction battle;
    battle.type = kActionBattle;
    battle.location = static_cast<int16_t>(here);
    CampaignCondition k = check("won", kOpAssign, 1);
    k.kind = kConditionVictory;
    battle.conditions[0] = k;
    // The first condition was stored as a copy, so the same variable can be changed into its
    // counterpart: a win would set 1 and a loss sets -1.
    k.kind = kConditionDefeat;
    k.value = -1;
    battle.conditions[1] = k;
    battle.conditionCount = 2;
    // A lost battle still reveals the place where it was fought and its neighbours. Both locations
    // started hidden.
    runCampaignAction(battle, 0);
    EXPECT_EQ(c().locations[here].variables[0].value, -1);
    EXPECT_TRUE(isLocationShown(here));
    EXPECT_TRUE(isLocationShown(next));

    CampaignAction travel;
    travel.type = kActionTravel;
    travel.travelTime = 6;
    runCampaignAction(travel, 0);
    // The battle took 1 day and the journey adds its 6.
    EXPECT_EQ(c().day, 7);
}

TEST_F(CampaignRulesTest, FinishingThePendingBattle) {
    const int from = addLocation("LOC_FROM");
    const int to = addLocation("LOC_TO", 0, 0, false);
    const int beyond = addLocation("LOC_BEYOND", 0, 0, false);
    link(from, to, 2);
    link(to, beyond, 2);
    addVariable(from, "cleared", 0);
    const int ambush = c().ambushCount++;
    CampaignAmbush& a = c().ambushes[ambush];
    copyField(a.code, "AMB_WOLVES");
    a.rewards[0] = reward(kRewardCrowns, 40, "wolf pelts");
    a.rewards[1] = reward(kRewardXp, 12);
    a.rewardCount = 2;
    a.conditions[0] = check("cleared", kOpAssign, 1);
    a.conditions[0].kind = kConditionVictory;
    a.conditionCount = 1;
    // Restores the same starting point for both outcomes: the party at LOC_FROM with an ambush
    // waiting on the way to LOC_TO. The dice words get a value other than -1, so the test can see
    // them being reset.
    const auto pendAmbush = [&] {
        setCurrentLocation(from, false);
        c().pending = PendingBattle{};
        c().pending.kind = kPendingAmbush;
        c().pending.index = static_cast<int16_t>(ambush);
        c().pending.location = static_cast<int16_t>(from);
        c().pending.from = static_cast<int16_t>(from);
        c().pending.to = static_cast<int16_t>(to);
        std::fill(std::begin(c().diceWords), std::end(c().diceWords), 7);
    };

    pendAmbush();
    EXPECT_STREQ(currentLocationName(), "Name of LOC_FROM");
    // Winning returns the 12 experience and completes the interrupted journey: the party arrives
    // at LOC_TO, which is revealed together with LOC_BEYOND.
    EXPECT_EQ(finishPendingAction(true), 12);
    EXPECT_EQ(c().currentLocation, to);
    EXPECT_TRUE(isLocationShown(to));
    EXPECT_TRUE(isLocationShown(beyond));
    EXPECT_EQ(c().crowns, 40);
    EXPECT_EQ(c().locations[from].variables[0].value, 1);  // the ambush location's variable
    for (int32_t word : c().diceWords) EXPECT_EQ(word, -1);

    pendAmbush();
    // After a loss the party stays where it set out, and the crowns remain at the 40 won before.
    EXPECT_EQ(finishPendingAction(false), 0);
    EXPECT_EQ(c().currentLocation, from);
    EXPECT_EQ(c().crowns, 40);

    // A location action runs at the current location, which it keeps as where it ran.
    CampaignAction& battle = addAction("ACT_FIGHT", kActionBattle);
    // The action itself has no location. The reward finds "cleared" only because the pending
    // battle's location is used.
    battle.battle.rewards[0] = reward(kRewardVariable, 5, "", "cleared");
    battle.battle.rewardCount = 1;
    c().pending = PendingBattle{};
    c().pending.kind = kPendingAction;
    // ACT_FIGHT is the only action added, so its index is 0.
    c().pending.index = 0;
    c().pending.location = static_cast<int16_t>(from);
    c().diceWords[0] = 7;
    finishPendingAction(true);
    EXPECT_EQ(c().actions[0].lastLocation, from);
    EXPECT_EQ(c().locations[from].variables[0].value, 5);
    EXPECT_EQ(c().diceWords[0], -1);

    // Nothing pending (or a code that was lost): the pending battle is cleared, nothing else.
    for (int16_t index : {int16_t{-1}, int16_t{5}}) {
        // Index -1 means no action and 5 lies past the only one. Both must be handled without
        // touching the actions array.
        c().pending.kind = kPendingAction;
        c().pending.index = index;
        c().pending.location = static_cast<int16_t>(to);
        c().diceWords[0] = 7;
        EXPECT_EQ(finishPendingAction(true), 0);
        EXPECT_EQ(c().pending.index, -1);
        EXPECT_EQ(c().pending.location, -1);
        EXPECT_EQ(c().currentLocation, from);
        EXPECT_EQ(c().crowns, 40);
        // A finished battle resets the dice words to -1, but here no battle was run, so the 7 must
        // survive.
        EXPECT_EQ(c().diceWords[0], 7);
        EXPECT_EQ(c().day, 3);
        // The party still stands at LOC_FROM, yet the fallback text is returned: the name follows
        // the pending battle's location, which is now -1, and not the current location.
        EXPECT_STREQ(currentLocationName(), "83/0");
    }
}

TEST_F(CampaignRulesTest, AmbushesRollTheirChanceByTheListLocationsOwner) {
    const int from = addLocation("LOC_FROM");
    const int to = addLocation("LOC_TO");
    const auto addAmbush = [&](int location, int32_t kind, int16_t chance) {
        const int i = c().ambushCount++;
        CampaignAmbush& a = c().ambushes[i];
        // One chance for all four attitudes makes the result independent of how the owner's race
        // stands towards the player.
        a.allyChance = a.friendChance = a.neutralChance = a.enemyChance = chance;
        CampaignLocation& l = c().locations[location];
        // Kind and index share a slot, so the count is raised only after both are written.
        l.ambushKinds[l.ambushCount] = kind;
        l.ambushIndexes[l.ambushCount++] = static_cast<int16_t>(i);
        return i;
    };
    // The list of the location being left is tried first, then that of the destination. In the
    // second case the first list holds only an "enter" ambush, so the one at the destination,
    // index 1, is taken. In the last case both chances are 0, but owner race 25 is out of range
    // and counts as a chance of 100.
    const struct { int32_t fromKind; int16_t fromChance; int32_t toKind; int16_t toChance; int16_t ownerRace;
                   int result, ambush, list; } cases[] = {
        {kAmbushAny, 100, kAmbushAny, 100, 0, 0, 0, from},
        {kAmbushEnter, 100, kAmbushAny, 100, 0, 0, 1, to},    // "enter" is not met when leaving
        {kAmbushAny, 0, kAmbushLeave, 100, 0, -1, -1, -1},   // chance 0, and "leave" is not met arriving
        {kAmbushAny, 0, kAmbushAny, 0, 25, 0, 0, from},      // an owner race outside the twenty: 100
    };
    for (const auto& k : cases) {
        // Setting the counts to 0 is enough to empty the lists, since addAmbush overwrites the
        // slots. In each case the ambush at LOC_FROM therefore has index 0 and the one at LOC_TO
        // index 1.
        for (int l : {from, to}) c().locations[l].ambushCount = 0;
        c().ambushCount = 0;
        c().locations[from].ownerRace = k.ownerRace;
        addAmbush(from, k.fromKind, k.fromChance);
        addAmbush(to, k.toKind, k.toChance);
        // Chances of 0 and 100 must not depend on the dice, so the result has to be the same for
        // many different starting states.
        for (uint32_t seed = 1; seed < 40; ++seed) {
            core::dice().setDiceState(seed * 7919u, seed * 104729u);
            AmbushRoll roll;
            ASSERT_EQ(rollAmbush(from, to, roll), k.result) << seed;
            EXPECT_EQ(roll.from, from);
            EXPECT_EQ(roll.to, to);
            // When no ambush is met, the two ends of the journey are still filled in, while ambush
            // and list location are both -1.
            EXPECT_EQ(roll.ambush, k.ambush);
            EXPECT_EQ(roll.listLocation, k.list);
        }
    }
    // Conditions that fail at the list location keep the ambush away.
    c().locations[from].ambushCount = 0;
    // No variable is called "none", and a test on a missing variable fails.
    c().ambushes[1].conditions[0] = check("none", kOpEqual, 0);
    c().ambushes[1].conditionCount = 1;
    // The last case left this chance at 0. Raising it means that, for a neutral owner, the failing
    // condition is what keeps the ambush away.
    c().ambushes[1].neutralChance = 100;
    AmbushRoll roll;
    EXPECT_EQ(rollAmbush(from, to, roll), -1);
}

TEST_F(CampaignRulesTest, CompanionsFillTheFirstFreeSlot) {
    // The second argument changes what the first one means: with false it is the companion to add,
    // with true it is the slot to empty.
    setCampaignCompanion(7, false);
    setCampaignCompanion(3, false);
    EXPECT_FALSE(hasFreeCompanionSlot());
    // There are two slots and both are taken, so the newcomer is dropped and nobody is replaced.
    setCampaignCompanion(9, false);  // no room
    EXPECT_EQ(campaignCompanion(0), 7);
    EXPECT_EQ(campaignCompanion(1), 3);
    EXPECT_TRUE(isCampaignCompanion(3));
    EXPECT_FALSE(isCampaignCompanion(9));
    setCampaignCompanion(2, true);  // no such slot
    setCampaignCompanion(-1, true);
    EXPECT_EQ(countCampaignCompanions(), 2);
    // Emptying slot 0 does not move the companion in slot 1. The next one added therefore takes
    // slot 0 again.
    setCampaignCompanion(0, true);
    EXPECT_EQ(campaignCompanion(0), -1);
    // A slot that does not exist reads as -1, the same as an empty one.
    EXPECT_EQ(campaignCompanion(5), -1);
    setCampaignCompanion(4, false);
    EXPECT_EQ(campaignCompanion(0), 4);
}

TEST_F(CampaignRulesTest, BonusTotalsCountOwnedBonusesOfTheKind) {
    const struct { int16_t kind, value, level; uint8_t owned; } bonuses[] = {
        {24, 3, 1, 1}, {24, 2, 1, 1}, {24, 9, 1, 0}, {99, 17, 2, 1}, {99, 17, 3, 1}, {99, 18, 5, 1}};
    for (const auto& b : bonuses) {
        const int i = c().bonusCount++;
        c().bonuses[i].kind = b.kind;
        c().bonuses[i].value = b.value;
        c().bonuses[i].level = b.level;
        // Ownership is kept in an array of its own under the same index as the bonus.
        c().bonusOwned[i] = b.owned;
    }
    // For this kind the values of the owned bonuses are added: 3 + 2 = 5. The one worth 9 is not
    // owned and does not count.
    EXPECT_EQ(campaignBonusTotal(24, 0), 5);
    // For kind 99 the value selects the bonus and the levels are added: the two with value 17 give
    // 2 + 3 = 5, and the one with value 18 is left out.
    EXPECT_EQ(campaignBonusTotal(99, 17), 5);
    EXPECT_EQ(campaignBonusTotal(99, 19), 0);
    EXPECT_EQ(campaignBonusTotal(1, 0), 0);
}

TEST_F(CampaignRulesTest, OpponentStrengthByDifficultyWinsAndLevel) {
    // The first two rows share one perfect record, so the difference between 2 and 4 comes from
    // the difficulty alone. In the fifth row 7 wins out of 20 are too poor a share to raise the
    // strength above 0.
    const struct { int16_t difficulty; int32_t wins, battles, level; int strength; const char* what; } cases[] = {
        {0, 100, 100, 40, 2, "difficulty 0 caps at 2"},
        {2, 100, 100, 40, 4, "difficulty 2 caps at 4"},
        {1, 0, 0, 40, 0, "no win"},
        {1, 2, 2, 1, 1, "few wins"},
        {1, 7, 20, 1, 0, "a third of the battles won"},
        {1, 10, 12, 20, 3, "most won, level 20"},
        {3, 80, 80, 1, 5, "the hardest"},
    };
    for (const auto& k : cases) {
        c().options.difficulty = k.difficulty;
        rules::heroRaceWins()[6] = k.wins;
        // The battles fought per race are 16-bit values in the hero record, so race 6 sits 12
        // bytes past the start of that table. The wins are kept outside the record, in
        // heroRaceWins.
        rules::currentHero().put16(rules::kHeroRaceGamesOffset + 2 * 6, static_cast<int16_t>(k.battles));
        rules::currentHero().setLevel(k.level);
        EXPECT_EQ(opponentStrength(6), k.strength) << k.what;
    }
    EXPECT_EQ(opponentStrength(20), 0);
}

TEST_F(CampaignRulesTest, BattleRatingCountsAlliesEnemiesAndTeams) {
    c().options.difficulty = 1;
    rules::heroRaceWins()[2] = 10;
    rules::currentHero().put16(rules::kHeroRaceGamesOffset + 2 * 2, 10);
    rules::currentHero().setLevel(20);  // strength 3
    // The expected ratings below all build on a strength of 3, so there is no point in going on if
    // it differs.
    ASSERT_EQ(opponentStrength(2), 3);
    c().mapCount = 1;
    CampaignMap& map = c().maps[0];
    copyField(map.scenario, "Valley");
    CampaignAction battle;
    battle.type = kActionBattle;
    battle.battle.map = 0;

    // A side can take part because the map lists it or because the scenario has it active. A fixed
    // level of -1 and a level change of 0 mean that the setting is absent.
    struct Side { int team; bool present, scenario; int fixed = -1, delta = 0; };
    // With strength 3, one enemy rates 2 and two rate 3. In the third case the enemy with a level
    // change of +1 counts double, so 1 + 1 + 2 makes four and rates 4. On the random map the three
    // enemies known only from the scenario are not seen, which leaves the same 2 as a single
    // enemy.
    const struct { std::vector<Side> sides; bool random; int rating; const char* what; } cases[] = {
        {{{1, true, false}}, false, 0, "one ally and no team: strength - 3"},
        {{{2, true, false}}, false, 2, "one enemy"},
        {{{2, true, false}, {2, false, true}, {2, true, false, -1, 1}}, false, 4, "four enemies by weight"},
        {{{2, true, false}, {2, false, true}, {2, true, false, 0, 0}}, false, 3, "a level-0 enemy counts nothing"},
        {{{2, false, true}, {2, false, true}, {2, false, true}}, true, 2, "a random map reads no scenario"},
        {{{1, true, false}, {1, true, false}, {0, true, false}}, false, 0, "allies outnumber the enemy teams"},
    };
    for (const auto& k : cases) {
        map.random = k.random ? 1 : 0;
        // All cases share one map, so each of the eight slots is cleared or sides of the previous
        // case would still count.
        for (int i = 0; i < 8; ++i) {
            map.sidePresent[i] = 0;
            map.sides[i] = CampaignMapSide{};
            calls.scenarioActive[i] = false;
        }
        // Slot 0 is the player's side, on team 1, and the sides of a case follow from slot 1. Team
        // 1 therefore means an ally, team 2 an enemy, and 0 no team.
        map.sides[0].team = 1;
        for (size_t i = 0; i < k.sides.size(); ++i) {
            const Side& s = k.sides[i];
            CampaignMapSide& side = map.sides[i + 1];
            side.team = static_cast<int16_t>(s.team);
            map.sidePresent[i + 1] = s.present;
            calls.scenarioActive[i + 1] = s.scenario;
            // Level 0 is a real setting, so the test is for 0 or more. An enemy fixed at level 0
            // then adds nothing to the rating.
            side.fixedLevelSet = s.fixed >= 0;
            side.fixedLevel = static_cast<int16_t>(s.fixed);
            side.relativeLevelSet = s.delta != 0;
            side.levelDelta = static_cast<int16_t>(s.delta);
        }
        EXPECT_EQ(rateCampaignBattle(battle, 2), k.rating) << k.what;
    }
    EXPECT_EQ(calls.scenarios.front(), "Valley");

    copyField(map.scenario, "..\\Valley");  // not a bare file name: never read
    calls.scenarios.clear();
    rateCampaignBattle(battle, 2);
    EXPECT_TRUE(calls.scenarios.empty());
    // Only battles are rated; another kind of action gives 0 even with the same map.
    battle.type = kActionChoice;
    EXPECT_EQ(rateCampaignBattle(battle, 2), 0);
}

TEST_F(CampaignRulesTest, OptionsStoreTheDifficultyTheUnitsRead) {
    testsupport::TempFolder config;
    // Sends the stored options to a temporary folder, so the test does not touch the settings of
    // whoever runs it.
    platform::setConfigFolderOverride(config.path());
    // The preferences are shared by the whole process, so they are kept here and put back at the
    // end.
    const core::Preferences saved = core::preferences();
    setCampaignOptions(2, 2, 0, 3);
    EXPECT_EQ(c().options.scrollSpeed, 2);
    EXPECT_EQ(c().options.difficulty, 2);
    EXPECT_EQ(c().options.dialogSounds, 0);
    EXPECT_EQ(c().options.resolution, 3);
    // Overwriting the value in memory first means that the 2 expected below can only come from the
    // stored options.
    core::preferences().campaignDifficulty = 0;
    ASSERT_TRUE(core::loadOptions());
    EXPECT_EQ(core::preferences().campaignDifficulty, 2);
    core::preferences() = saved;
    platform::setConfigFolderOverride("");
}

TEST_F(CampaignRulesTest, HintsFromTheLooseFileOrTheArchive) {
    // A victory condition is an effect, and effects pass when they are tested, so the hint that
    // carries it always has a passing condition.
    datakit::HintConditionSpec always;
    always.type = "victory";
    const std::string hints = datakit::campaignHintsXml({{2, {{0, "first"}, {1, "first, more"}}, {}},
                                                         {3, {{0, "second"}, {2, "second, last"}}, {always}},
                                                         {4, {{0, "never"}}, {}}});
    const auto archiveBytes = std::vector<uint8_t>(hints.begin(), hints.end());
    core::ArchiveManager archives;
    ASSERT_TRUE(archives.initArchiveManager());
    core::appGlobals().archives = &archives;
    // The loose file and the language folder are written under this folder and found by relative
    // path, so it has to be the working folder.
    testsupport::ScopedWorkingFolder working(folder.path());
    const core::FolderPaths savedPaths = core::folderPaths();
    core::folderPaths().install[0] = '\0';
    folder.makeFolder("temp");
    std::snprintf(core::folderPaths().temp, core::kMaxPath, "%s", (folder / "temp").c_str());
    char text[64];
    int count = 0;
    // With neither a loose file nor an archive the call fails and leaves an empty text in the
    // buffer.
    EXPECT_FALSE(loadCampaignHint(0, text, sizeof text, count));
    EXPECT_STREQ(text, "");

    folder.makeFolder("English");
    ASSERT_TRUE(datakit::writeArchive(folder / "English/Campaign35.xcr", {{"Global.hnt", archiveBytes}}));
    // Hints are read in order until one has a passing condition, and a later text for the same
    // level replaces an earlier one. Level 0 becomes "second"; level 1 is missing from the second
    // hint and keeps "first, more"; "never" comes after the stop. A level that no hint has gives
    // an empty text but still counts as found.
    const struct { int level; bool found; const char* text; int count; } cases[] = {
        {0, true, "second", 3}, {1, true, "first, more", 3}, {2, true, "second, last", 3}, {5, true, "", 3}};
    for (const auto& k : cases) {
        count = 0;
        EXPECT_EQ(loadCampaignHint(k.level, text, sizeof text, count), k.found);
        EXPECT_STREQ(text, k.text);
        EXPECT_EQ(count, k.count);
    }

    // The loose file comes first; without a passing condition every hint is read to the end.
    folder.write("CampaignScenario/Global.hnt", datakit::campaignHintsXml({{1, {{0, "loose"}}, {}}}));
    // The result tells whether a hint's condition passed, not whether there is a text, so a caller
    // may get false together with a usable hint.
    EXPECT_FALSE(loadCampaignHint(0, text, sizeof text, count));
    EXPECT_STREQ(text, "loose");
    EXPECT_EQ(count, 1);
    // The folder paths are shared by the whole process too, and would otherwise keep pointing into
    // this test's temporary folder.
    core::folderPaths() = savedPaths;
}

}  // namespace
