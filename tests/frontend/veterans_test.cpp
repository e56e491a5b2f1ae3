// The veterans of a battle: candidates from the local side's units, the replacement rules once
// eight are listed, the fresh recruit of a long battle, names, the members' levels kept in the
// hero, and the hall of the fallen.
#include "frontend/veterans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dice.h"
#include "core/revision.h"
#include "datakit/cfg_table_writer.h"
#include "frontend/retinue_campaign.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "game/game_setup.h"
#include "platform/files.h"
#include "rules/army_config.h"
#include "rules/display_names.h"
#include "rules/hero_record.h"
#include "rules/naming_sets.h"
#include "rules/type_code.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"
#include "world/experience.h"
#include "world/unit.h"
#include "world/unit_test_support.h"

namespace {

using frontend::FallenUnit;
using frontend::RetinueState;
using frontend::RetinueUnit;
using rules::makeTypeCode;

constexpr int16_t kSide = 1;
constexpr int kRace = 3;

class Veterans : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        frontend::retinueState() = RetinueState{};
        rules::currentHero().clear();
        rules::currentHero().setRace(kRace);
        game::elapsedPlayTime() = 0;
        game::gameOptions().victoryCondition = 0;
        std::snprintf(game::currentScenarioHeader().title, sizeof game::currentScenarioHeader().title, "Six Crowns");
        game::randomMapFlag() = 0;
    }
    void TearDown() override {
        frontend::retinueState() = RetinueState{};
        rules::currentHero().clear();
        game::elapsedPlayTime() = 0;
        game::gameOptions().victoryCondition = 0;
        game::currentScenarioHeader().title[0] = 0;
        game::gameMode() = game::kSinglePlayer;
        frontend::retinueCampaignHooks() = frontend::RetinueCampaignHooks{};
        rules::freeArmyTables();
        rules::freeDisplayNames();
        core::setRevision(core::RevisionId::Current);
        UnitTest::TearDown();
    }

    // An ordinary unit type with its combat value, able to join a retinue unless told otherwise.
    const rules::ArmyType& type(const char* code, int16_t combat, bool retinueCapable = true) {
        auto& row = const_cast<rules::ArmyType&>(armyType(code, 1, 0));
        row.baseStats[rules::kCombatValue] = combat;
        row.baseStats[rules::kHitPoints] = 50;
        row.attackValues.damage = 4;
        row.restat = retinueCapable ? 1 : 0;
        return row;
    }
    // Type rows for the fresh recruits of the test hero's race.
    void recruitTypes() {
        for (const char* code : {"ABGX", "AMGX", "AOGX", "AAEF", "ADGX", "AAEA", "AHGW"}) type(code, 11);
    }
    // A unit of the local side at a level, with the type's values and its own combat value.
    world::Unit& soldier(const rules::ArmyType& t, int level, int16_t combat, int16_t side = kSide) {
        world::UnitStats stats;
        world::copyTypeValues(t, stats);
        stats.level = static_cast<int16_t>(level);
        stats.combat = combat;
        world::Unit& u = placeUnit(t, x_++, 2, side, stats);
        u.retinueSlot = -1;
        u.armyFlags = 0;
        return u;
    }
    // Reads Army.cfg rows (flags, marks) for the codes' army flags; the type rows stay as made.
    void armyRecords(const std::vector<datakit::ArmyCfgRow>& rows) {
        std::vector<std::string> lines;
        for (const datakit::ArmyCfgRow& row : rows) lines.push_back(datakit::armyCfgRow(row));
        const std::string path = folder_.write(
            "Army.cfg", datakit::cfgFileContent({{"[ARMIES]", lines}, {"[HEROES]", {}}, {"[HEADINGS]", {}}, {"[LIST]", {}}}));
        auto file = platform::Stream::open(path, "r");
        ASSERT_TRUE(rules::readArmyTable(file.get()));
    }
    static std::string codeText(rules::TypeCode code) {
        char text[5];
        rules::typeCodeText(code, text);
        return text;
    }
    static std::vector<std::string> candidateCodes() {
        std::vector<std::string> codes;
        const RetinueState& state = frontend::retinueState();
        for (int i = 0; i < state.candidateCount; ++i) codes.push_back(codeText(state.candidates[i].unitCode));
        return codes;
    }
    static RetinueUnit member(const char* code, int16_t battles, bool fallen = false) {
        RetinueUnit unit;
        unit.inUse = 1;
        unit.fallen = fallen ? 1 : 0;
        unit.battles = battles;
        unit.reserved4 = 77;
        unit.kept10 = {0xAB, 0xCD};
        unit.unitCode = makeTypeCode(code);
        unit.stats.typeIndex = 0;
        world::setUnitName(unit.stats, code);
        return unit;
    }
    static FallenUnit fallen(const char* code, int16_t age, int16_t combat) {
        FallenUnit unit;
        unit.inUse = 1;
        unit.age = age;
        unit.unitCode = makeTypeCode(code);
        unit.stats.combat = combat;
        return unit;
    }

    testsupport::TempFolder folder_;
    int x_ = 1;
};

// Fewer than eight qualifying units are all listed, in list order, each rebuilt at its level; the
// units that do not qualify are passed over.
TEST_F(Veterans, QualifyingUnitsAreListedInListOrder) {
    const auto& a = type("AHKX", 9);
    const auto& b = type("AHMX", 10);
    const auto& notCapable = type("AHLX", 12, false);
    const auto& excluded = type("AAEY", 12);
    world::Unit& first = soldier(b, 3, 12);
    struct Skipped {
        const char* why;
        const rules::ArmyType& type;
        int level;
        int16_t combat;
    } skipped[] = {{"level 1", a, 1, 20}, {"combat 7", a, 4, 7}, {"not retinue-capable", notCapable, 5, 20},
                   {"the excluded code", excluded, 5, 20}};
    for (const Skipped& s : skipped) soldier(s.type, s.level, s.combat);
    soldier(a, 2, 8);
    soldier(a, 5, 30).stats.hero = 1;
    soldier(a, 5, 30).armyFlags = 0x4000;
    soldier(a, 5, 30).stats.fromTable = 0;  // not eligible for experience (a conjured unit, a shadow)
    world::Unit& recruit = soldier(a, 6, 30);
    recruit.retinueFlag = 1;  // a recruit bought with the retinue has no slot: it may stay on
    world::Unit& memberUnit = soldier(b, 6, 30);
    memberUnit.retinueFlag = 1;
    memberUnit.retinueSlot = 3;

    frontend::collectVeterans(kSide);

    EXPECT_EQ(candidateCodes(), (std::vector<std::string>{"AHMX", "AHKX", "AHKX"}));
    const RetinueState& state = frontend::retinueState();
    world::UnitStats expected = first.stats;
    world::copyTypeValues(b, expected);
    expected.level = 0;
    for (int i = 0; i < 3; ++i) world::levelUp(b.code, expected);
    EXPECT_EQ(state.candidates[0].stats.level, 3);
    EXPECT_EQ(state.candidates[0].stats.combat, expected.combat) << "rebuilt from the type, not the unit's 12";
    EXPECT_EQ(state.candidates[0].stats.maxHitPoints, expected.maxHitPoints);
    EXPECT_EQ(state.candidates[2].stats.level, 6);
    EXPECT_EQ(state.candidates[0].inUse, 1);
}

// Once eight are listed: a repeated type gives way (its weaker one) whatever the newcomer is
// worth; otherwise the weakest gives way only to a newcomer worth more at level x 3; nothing worth
// 1000 or more is ever replaced.
TEST_F(Veterans, AFullListReplacesByTheRules) {
    struct Listed {
        int16_t type, level, combat;
    };
    struct Case {
        const char* what;
        std::vector<Listed> listed;
        Listed newcomer;
        int replaced;  // -1 none
    };
    const std::vector<Listed> distinct = {{0, 5, 30}, {1, 5, 30}, {2, 1, 16}, {3, 5, 30},
                                          {4, 5, 30}, {5, 5, 30}, {6, 5, 30}, {7, 5, 30}};
    std::vector<Listed> atLimit = distinct;
    atLimit[2] = {2, 1, 17};  // worth 22
    std::vector<Listed> pair = distinct;
    pair[2] = {9, 8, 40};
    pair[5] = {9, 2, 30};
    std::vector<Listed> triple = pair;
    triple[0] = {9, 1, 12};
    std::vector<Listed> rich = distinct;
    for (Listed& l : rich) l.combat = 1000;
    std::vector<Listed> richPair = rich;
    richPair[1].type = richPair[4].type = 9;
    const Case cases[] = {
        {"weakest worth 21 < 4 x 3 + 10", distinct, {10, 4, 10}, 2},
        {"weakest worth 22, not below", atLimit, {10, 4, 10}, -1},
        {"the weaker of a pair, however weak the newcomer", pair, {10, 0, 1}, 5},
        {"the most repeated type gives way", triple, {10, 19, 40}, 0},
        {"every value 1000 or more", rich, {10, 19, 5000}, -1},
        {"every value 1000 or more, a pair", richPair, {10, 0, 1}, -1},
    };
    for (const Case& c : cases) {
        RetinueState state;
        for (const Listed& l : c.listed) {
            world::UnitStats stats;
            stats.typeIndex = l.type;
            stats.level = l.level;
            stats.combat = l.combat;
            state.candidates[state.candidateCount++] = {1, 0, 0, -1, -1, {}, makeTypeCode("AOLD"), stats};
        }
        world::UnitStats newcomer;
        newcomer.typeIndex = c.newcomer.type;
        newcomer.level = c.newcomer.level;
        newcomer.combat = c.newcomer.combat;
        frontend::offerVeteran(state, makeTypeCode("ANEW"), newcomer);
        EXPECT_EQ(state.candidateCount, 8) << c.what;
        for (int i = 0; i < 8; ++i) {
            const bool isNew = state.candidates[i].unitCode == makeTypeCode("ANEW");
            EXPECT_EQ(isNew, i == c.replaced) << c.what << ", candidate " << i;
            if (isNew) {
                EXPECT_EQ(state.candidates[i].stats.combat, c.newcomer.combat) << c.what;
            }
        }
    }
}

// A fresh recruit of the hero's race joins after five minutes of play or under victory condition
// 11, unless a special unit was among the qualifying ones; it draws on this machine's own dice.
TEST_F(Veterans, ALongBattleBringsAFreshRecruit) {
    const auto& a = type("AHKX", 9);
    const auto& special = type("AHSP", 9);
    recruitTypes();
    armyRecords({{.code = "AHKX", .races = "HHHH", .name = "Pike"},
                 {.code = "AHSP", .races = "HHHH", .mark1 = true, .name = "Captain"}});
    struct Case {
        int32_t playMs;
        int16_t victory;
        bool specialSeen;
        bool recruit;
    } cases[] = {{240000, 0, false, false}, {240000, 11, false, true}, {299999, 4, false, false},
                 {300000, 0, false, true},  {600000, 0, true, false}};
    int16_t side = 0;  // each case looks over a side of its own
    for (const Case& c : cases) {
        soldier(a, 3, 10, side);
        if (c.specialSeen) soldier(special, 3, 10, side);
        game::elapsedPlayTime() = c.playMs;
        game::gameOptions().victoryCondition = c.victory;
        core::machineDice().setDiceState(12345, 678);
        core::DiceGenerator expectedRoll = core::machineDice();
        const int roll = expectedRoll.rollDice(1, 10, -1);
        const uint32_t shared0 = core::dice().getDiceWord0(), shared1 = core::dice().getDiceWord1();

        frontend::collectVeterans(side++);

        const RetinueState& state = frontend::retinueState();
        const std::string what = std::to_string(c.playMs) + " ms, condition " + std::to_string(c.victory);
        const int listed = c.specialSeen ? 2 : 1;
        ASSERT_EQ(state.candidateCount, listed + (c.recruit ? 1 : 0)) << what;
        EXPECT_EQ(core::dice().getDiceWord0(), shared0) << what << ": the shared dice stay";
        EXPECT_EQ(core::dice().getDiceWord1(), shared1) << what;
        if (!c.recruit) continue;
        const RetinueUnit& recruit = state.candidates[listed];
        EXPECT_EQ(recruit.unitCode, frontend::bonusRecruitCode(kRace, roll)) << what;
        EXPECT_EQ(recruit.stats.experience, 1) << what;
        EXPECT_EQ(recruit.stats.level, 0) << what;
    }
}

// The recruit table by race and roll; the recruit takes the place of the candidate with the least
// combat value when eight are listed; a race outside the table, or a code the game's data does
// not have, brings none.
TEST_F(Veterans, TheRecruitTableAndItsPlace) {
    struct Code {
        int race, roll;
        const char* code;
    } codes[] = {{0, 0, "AHGX"}, {0, 5, "AAAR"}, {3, 6, "AAEF"}, {11, 9, "AUGX"}, {19, 9, "AAEF"},
                 {20, 0, nullptr}, {-1, 0, nullptr}, {2, 10, nullptr}, {2, -1, nullptr}};
    for (const Code& c : codes)
        EXPECT_EQ(frontend::bonusRecruitCode(c.race, c.roll), c.code ? makeTypeCode(c.code) : 0u) << c.race << "/" << c.roll;

    RetinueState full;
    for (int i = 0; i < 8; ++i) {
        full.candidates[i].inUse = 1;
        full.candidates[i].stats.combat = static_cast<int16_t>(i == 3 || i == 6 ? 5 : 20);
        full.candidates[i].stats.level = static_cast<int16_t>(i == 3 ? 9 : 0);  // the level does not count here
    }
    full.candidateCount = 8;
    const auto addsNothing = [&full](int race, const char* what) {
        RetinueState unchanged = full;
        unchanged.candidateCount = 2;
        frontend::addBonusRecruit(unchanged, kSide, race);
        EXPECT_EQ(unchanged.candidateCount, 2) << what << " " << race;
        EXPECT_EQ(unchanged.candidates[2].stats.experience, 0) << what << " " << race;
    };
    addsNothing(kRace, "no type row for any of the race's codes");
    recruitTypes();
    for (const int race : {20, -1, 32767}) addsNothing(race, "a race outside the table");
    RetinueState state = full;
    frontend::addBonusRecruit(state, kSide, kRace);
    EXPECT_EQ(state.candidateCount, 8);
    EXPECT_EQ(state.candidates[3].stats.experience, 1) << "the first of the least combat values";
    EXPECT_EQ(state.candidates[6].stats.combat, 5);
}

// The naming set of a code: some codes by name, the rest by their army flags in a fixed order;
// 0x4000 names the unit after its type. The earlier revision names "AJHX" by its flags and reads
// fewer bits for set 12.
TEST_F(Veterans, NamingSetsByCodeAndFlags) {
    struct Case {
        const char* code;
        uint32_t flags;
        int set, earlierSet;
    } cases[] = {
        {"AWGX", 0x4, 15, 15},       {"AEXX", 0, 15, 15},          {"AASP", 0, 15, 15},     {"AFJX", 0, 15, 15},
        {"AAHA", 0, 11, 11},         {"AVIX", 0, 11, 11},          {"AFGX", 0x100, 11, 11}, {"AAIM", 0, 1, 1},
        {"AADE", 0, 1, 1},           {"AJHX", 0x2, 1, 8},          {"AHFX", 0, 2, 2},       {"AHEX", 0, 2, 2},
        {"AHDX", 0x38, 2, 2},        {"AZZX", 0x100 | 0x8, 1, 1},  {"AZZX", 0x10 | 0x4, 6, 6},
        {"AZZX", 0x4 | 0x2, 1, 1},   {"AZZX", 0x2 | 0x40, 8, 8},   {"AZZX", 0x80 | 0x1, 12, 12},
        {"AZZX", 0x800, 12, 0},      {"AZZX", 0x80000000u, 12, 0}, {"AZZX", 0x1 | 0x4000, 4, 4},
        {"AZZX", 0x4000, -1, -1},    {"AZZX", 0, 0, 0},            {"AZZX", 0x800 | 0x1, 12, 4},
    };
    for (const bool earlier : {false, true}) {
        core::setRevision(earlier ? core::RevisionId::Earlier : core::RevisionId::Current);
        for (const Case& c : cases)
            EXPECT_EQ(frontend::namingSetOf(makeTypeCode(c.code), c.flags), earlier ? c.earlierSet : c.set)
                << c.code << " 0x" << std::hex << c.flags << (earlier ? " earlier" : "");
    }
}

// Candidates without a name get one within a member's 19 characters: a random one of their set,
// or the type's display name for a type that keeps it; a name they bring is cut to 19 too.
TEST_F(Veterans, CandidatesAreNamedWithinNineteenCharacters) {
    type("AHKX", 9);
    type("AHCX", 9);
    armyRecords({{.code = "AHKX", .races = "HHHH", .name = "Pike"},
                 {.code = "AHCX", .flags = "--C-----", .races = "HHHH", .name = "Crown"}});
    ASSERT_EQ(rules::armyFlags(makeTypeCode("AHCX")) & 0x4000, 0x4000u);
    const std::string names = folder_.write("Names35.cfg", "[ARMY_NAME000] Pike\r\n[ARMY_NAME001] The Long Named Crown Guard\r\n");
    ASSERT_TRUE(rules::loadDisplayNamesFrom(names));

    RetinueState& state = frontend::retinueState();
    const char* codes[] = {"AHKX", "AHCX", "AHKX"};
    for (const char* code : codes) {
        RetinueUnit& c = state.candidates[state.candidateCount++];
        c.inUse = 1;
        c.unitCode = makeTypeCode(code);
    }
    world::setUnitName(state.candidates[2].stats, "Company of the Silver Lanterns");
    frontend::nameVeterans(state);

    EXPECT_STREQ(state.candidates[0].stats.name, rules::kFallbackName) << "no naming set files here";
    EXPECT_STREQ(state.candidates[1].stats.name, "The Long Named Crow");
    EXPECT_STREQ(state.candidates[2].stats.name, "Company of the Silv");
    for (const RetinueUnit& c : state.candidates)
        for (size_t i = frontend::kMemberNameChars; i < sizeof c.stats.name; ++i) ASSERT_EQ(c.stats.name[i], 0);
}

// A surviving member keeps the level it reached, its statistics rebuilt from the type and raised
// level by level; a member that fell is not written over.
TEST_F(Veterans, ASurvivingMemberKeepsItsLevel) {
    const auto& pike = type("AHKX", 9);
    rules::HeroRecord& hero = rules::currentHero();
    frontend::writeRetinueUnit(hero, 2, member("AHKX", 3));
    frontend::writeRetinueUnit(hero, 5, member("AHKX", 4, true));
    world::Unit& survivor = soldier(pike, 6, 44);
    survivor.retinueFlag = 1;
    survivor.retinueSlot = 2;
    survivor.stats.experience = 345;
    world::setUnitName(survivor.stats, "Brannoc");
    world::Unit& ghost = soldier(pike, 9, 44);  // the fallen member's unit, still listed
    ghost.retinueFlag = 1;
    ghost.retinueSlot = 5;

    frontend::collectVeterans(kSide);

    world::UnitStats expected;
    world::copyTypeValues(pike, expected);
    for (int i = 0; i < 6; ++i) world::levelUp(pike.code, expected);
    const RetinueUnit kept = frontend::readRetinueUnit(hero, 2);
    EXPECT_EQ(kept.stats.level, 6);
    EXPECT_EQ(kept.stats.combat, expected.combat);
    EXPECT_EQ(kept.stats.maxHitPoints, expected.maxHitPoints);
    EXPECT_EQ(kept.stats.damage, expected.damage);
    EXPECT_EQ(kept.stats.experience, 345);
    EXPECT_STREQ(kept.stats.name, "Brannoc");
    EXPECT_EQ(kept.battles, 4) << "one more battle";
    EXPECT_EQ(frontend::retinueState().candidateCount, 0) << "members are not candidates";
    EXPECT_EQ(frontend::readFallenUnit(hero, 0).stats.level, 0) << "the fallen keeps its record's statistics";
}

// A member that fell moves into the hall: the first free entry, else the oldest; the strongest
// stands in entry 0; its slot is emptied; every entry ages by one battle.
TEST_F(Veterans, TheFallenMoveIntoTheHall) {
    struct Case {
        const char* what;
        std::vector<FallenUnit> hall;
        int16_t fallenCombat;
        std::vector<std::pair<std::string, int>> expected;  // code and age per entry, "" free
    };
    const std::vector<FallenUnit> fullHall = {fallen("AH00", 3, 90), fallen("AH01", 7, 5), fallen("AH02", 2, 5),
                                              fallen("AH03", 7, 5),  fallen("AH04", 1, 5), fallen("AH05", 0, 5),
                                              fallen("AH06", 4, 5),  fallen("AH07", 6, 5), fallen("AH08", 5, 5),
                                              fallen("AH09", 2, 5)};
    std::vector<std::pair<std::string, int>> overwritten = {{"AH00", 4}, {"AFAL", 1}, {"AH02", 3}, {"AH03", 8},
                                                            {"AH04", 2}, {"AH05", 1}, {"AH06", 5}, {"AH07", 7},
                                                            {"AH08", 6}, {"AH09", 3}};
    std::vector<FallenUnit> gapFirst(10);
    gapFirst[2] = fallen("AH02", 0, 5);
    const Case cases[] = {
        {"the eleventh overwrites the oldest", fullHall, 10, overwritten},
        {"the strongest changes places with entry 0",
         {fallen("AH00", 0, 5)},
         40,
         {{"AFAL", 1}, {"AH00", 1}}},
        {"the weaker takes the first free entry", {fallen("AH00", 0, 50)}, 40, {{"AH00", 1}, {"AFAL", 1}}},
        {"the best moves to a free entry 0", gapFirst, 1, {{"AH02", 1}, {"AFAL", 1}, {"", 0}}},
    };
    for (const Case& c : cases) {
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        for (size_t e = 0; e < c.hall.size(); ++e) frontend::writeFallenUnit(hero, static_cast<int>(e), c.hall[e]);
        RetinueUnit dead = member("AFAL", 6, true);
        dead.stats.combat = c.fallenCombat;
        frontend::writeRetinueUnit(hero, 0, member("AKEP", 2));
        frontend::writeRetinueUnit(hero, 4, dead);

        frontend::buryFallen(hero, "Six Crowns");

        for (size_t e = 0; e < c.expected.size(); ++e) {
            const FallenUnit entry = frontend::readFallenUnit(hero, static_cast<int>(e));
            const auto& [code, age] = c.expected[e];
            if (code.empty()) {
                EXPECT_EQ(entry.inUse, 0) << c.what << ", entry " << e;
                continue;
            }
            EXPECT_EQ(entry.inUse, 1) << c.what << ", entry " << e;
            EXPECT_EQ(codeText(entry.unitCode), code) << c.what << ", entry " << e;
            EXPECT_EQ(entry.age, age) << c.what << ", entry " << e;
            if (code != "AFAL") continue;
            EXPECT_EQ(entry.battles, 7) << c.what;
            EXPECT_EQ(entry.reserved4, 77) << c.what;
            EXPECT_STREQ(entry.place, "Six Crowns") << c.what;
            EXPECT_STREQ(entry.stats.name, "AFAL") << c.what;
        }
        const RetinueUnit emptied = frontend::readRetinueUnit(hero, 4);
        EXPECT_EQ(emptied.inUse, 0) << c.what;
        EXPECT_EQ(emptied.fallen, 0) << c.what;
        EXPECT_EQ(emptied.unitCode, 0xFFFFFFFFu) << c.what;
        EXPECT_EQ(emptied.reserved4, -1) << c.what;
        EXPECT_EQ(emptied.reserved8, -1) << c.what;
        EXPECT_EQ(emptied.battles, 0) << c.what;
        EXPECT_EQ(emptied.stats.typeIndex, -1) << c.what;
        EXPECT_EQ(emptied.stats.pad8[0], 2) << c.what;
        EXPECT_EQ(emptied.stats.flags[0], 1) << c.what;
        EXPECT_EQ(emptied.stats.flags[2], 1) << c.what;
        EXPECT_EQ(emptied.stats.name[0], 0) << c.what;
        EXPECT_EQ(emptied.kept10, (std::array<uint8_t, 2>{0xAB, 0xCD})) << c.what << ": the bytes the record keeps";
        EXPECT_EQ(frontend::readRetinueUnit(hero, 0).battles, 3) << c.what;
    }
}

// Where a unit fell: the campaign's location when a campaign names one, else the map's title;
// the place is cut to 39 characters and terminated.
TEST_F(Veterans, TheFallenPlace) {
    static const char* location;
    frontend::retinueCampaignHooks().locationName = [] { return location; };
    struct Case {
        int16_t mode;
        const char* location;
        const char* place;
    } cases[] = {{game::kCampaign, "Lost Ford", "Lost Ford"},
                 {game::kCampaign, nullptr, "Six Crowns"},
                 {game::kSinglePlayer, "Lost Ford", "Six Crowns"},
                 {game::kMultiplayer, nullptr, "Six Crowns"}};
    for (const Case& c : cases) {
        game::gameMode() = c.mode;
        location = c.location;
        EXPECT_STREQ(frontend::fallenPlace(), c.place) << c.mode << " " << (c.location ? c.location : "none");
    }

    rules::HeroRecord& hero = rules::currentHero();
    frontend::writeRetinueUnit(hero, 1, member("AFAL", 1, true));
    const std::string longPlace(60, 'p');
    frontend::buryFallen(hero, longPlace.c_str());
    const FallenUnit entry = frontend::readFallenUnit(hero, 0);
    EXPECT_EQ(std::string(entry.place), longPlace.substr(0, 39));
}

// The hall lies 1216 bytes after the retinue in both revisions of the hero record.
TEST_F(Veterans, TheHallInBothRevisions) {
    struct Case {
        core::RevisionId revision;
        int retinue, hall;
    } cases[] = {{core::RevisionId::Current, 924, 2140}, {core::RevisionId::Earlier, 907, 2123}};
    for (const Case& c : cases) {
        core::setRevision(c.revision);
        rules::HeroRecord& hero = rules::currentHero();
        hero.clear();
        frontend::writeRetinueUnit(hero, 3, member("AFAL", 2, true));
        ASSERT_EQ(hero.raw[c.retinue + 3 * 152 + 1], 1);
        frontend::buryFallen(hero, "Six Crowns");
        EXPECT_EQ(hero.raw[c.retinue + 3 * 152], 0) << c.hall << ": the slot emptied";
        EXPECT_EQ(hero.raw[c.hall], 1) << c.hall;
        EXPECT_EQ(hero.i16(c.hall + 2), 3) << c.hall;
        EXPECT_STREQ(reinterpret_cast<const char*>(hero.raw + c.hall + 8), "Six Crowns") << c.hall;
        EXPECT_EQ(hero.u32(c.hall + 48), makeTypeCode("AFAL")) << c.hall;
        EXPECT_EQ(hero.i16(c.hall + 188), 1) << c.hall;
    }
}

}  // namespace
