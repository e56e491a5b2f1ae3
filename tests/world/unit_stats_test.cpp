/*
 * Checks a unit's statistics from their stored bytes, through their filling from the type tables,
 * to the combat values of a unit in play. The record tests work on plain values and need no world.
 * The set-up tests write type rows and then call initUnitStats for a side; the combat tests place
 * a unit, give its side research and ask the unit for its attack, armour and other values.
 * Research, hero records, preferences and game mode are shared state, so tests that change them
 * save them first and put them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "frontend/front_end.h"
#include "game/game_setup.h"
#include "rules/combat_rule.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "rules/type_records.h"
#include "unit_test_support.h"
#include "world/unit_stats.h"

namespace {

using namespace world;
using testsupport::UnitTest;

TEST(UnitStatsRecord, FieldsSitAtTheirOffsets) {
    UnitStats s;
    s.level = 7;
    // Four different bytes make the byte order visible: the low half 0x0304 must come first at
    // offset 4, the high half 0x0102 at offset 6.
    s.experience = 0x01020304;
    s.typeIndex = 0x0506;
    setUnitName(s, "Hold");
    s.combat = 0x1111;
    s.speed = 0x1212;
    s.hitPoints = 0x1313;
    s.damage = 0x1414;
    s.range = 0x1515;
    s.armour = 0x1616;
    s.armourExtra[1] = 0x1717;
    s.specialAttack = 0x0606;
    s.value118 = 0x1818;
    s.hero = 1;
    s.condition = 0x0009;
    s.value128 = -2;
    s.side = 5;
    s.fromTable = 1;
    std::vector<uint8_t> b;
    platform::ByteWriter out(b);
    writeUnitStats(out, s);
    ASSERT_EQ(b.size(), kUnitStatsBytes);
    // Joins two bytes with the low one first, so negative fields show up as unsigned values: -2
    // reads as 0xFFFE.
    auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    struct Field {
        size_t offset;
        int value;
    } fields[] = {{0, 7},       {4, 0x0304},   {6, 0x0102}, {40, 0x0506}, {82, 1},      {84, 1},
                  {86, 0x1111}, {88, 0x1212},  {96, 0x1313}, {98, 0x1414}, {102, 0x1515}, {104, 0x1616},
                  {106, 0xFFFF}, {112, 0x1717}, {114, 0x0606}, {118, 0x1818}, {126, 9},     {128, 0xFFFE},
                  {130, 0xFFFF}, {132, 5}};
    for (const Field& f : fields) EXPECT_EQ(u16(f.offset), f.value) << "offset " << f.offset;
    // Compared as single bytes, which leaves the byte after each of them out of the check.
    EXPECT_EQ(b[120], 1);
    EXPECT_EQ(b[134], 1);
    // Reading the name as a C string relies on the zero that ends it inside its field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[42])), "Hold");

    // Reading and writing again must give the same bytes. Comparing the blocks instead of the
    // structs covers the whole written record, including fields not listed above.
    UnitStats back;
    platform::ByteReader in(b.data(), b.size());
    ASSERT_TRUE(readUnitStats(in, back));
    std::vector<uint8_t> again;
    platform::ByteWriter rewrite(again);
    writeUnitStats(rewrite, back);
    EXPECT_EQ(again, b);
}

TEST(UnitStatsRecord, ShortInputAndLongNamesAreRefusedOrCut) {
    // One byte short of a record. The read must fail as a whole and leave the target untouched,
    // which the level of 3 shows.
    std::vector<uint8_t> bytes(kUnitStatsBytes - 1, 0x41);
    UnitStats s;
    s.level = 3;
    platform::ByteReader shortIn(bytes.data(), bytes.size());
    EXPECT_FALSE(readUnitStats(shortIn, s));
    EXPECT_EQ(s.level, 3);

    bytes.push_back(0x41);  // a whole block whose name field has no terminator
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(readUnitStats(in, s));
    EXPECT_EQ(std::strlen(s.name), kUnitNameBytes - 1);

    // The setter keeps the same rule as the reader: the last byte of the field is reserved for the
    // terminator, so a long name is cut.
    setUnitName(s, "A name much longer than the forty bytes that the field can hold");
    EXPECT_EQ(std::strlen(s.name), kUnitNameBytes - 1);
}

TEST(UnitStatsRecord, MissileHitChance) {
    // Combat 10 gives 60, and the rows below change one thing at a time: an adjacent target takes
    // off 25 (35), a target speed of 12 takes off 10 (50), and height -1 takes off 10 (50).
    // Results stop at 1 and 99, so combat 0 or a negative combat still leaves a chance of 1.
    struct Case {
        int combat;
        bool adjacent;
        int targetSpeed;
        int height;
        uint16_t condition;
        int chance;
    } cases[] = {
        {30, false, 0, 1, 0, 99},   // 99 + 10, clamped
        {0, false, 0, 0, 0, 1},     {10, false, 0, 0, 0, 60},  {10, true, 0, 0, 0, 35},
        {10, false, 12, 0, 0, 50},  {10, false, 0, -1, 0, 50}, {10, false, 0, 0, 0x7, 1},
        {25, false, 0, 0, 0x1, 79}, {-5, false, 30, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missileHitChanceFor(c.combat, c.adjacent, true, c.targetSpeed, c.height, c.condition), c.chance)
            << c.combat;
}

TEST(UnitStatsRecord, TimedActionPercent) {
    // An action with start and end both 0 counts as none and gives 0. A real one that has just
    // begun gives 1 and not 0, so the two can be told apart. An end before the start counts as
    // complete.
    struct Case {
        int32_t now, start, end;
        int percent;
    } cases[] = {
        {500, 0, 0, 0}, {0, 0, 1000, 1}, {500, 0, 1000, 50}, {5000, 0, 1000, 100},
        {700, 700, 700, 100},  // a zero-length action is complete
        {10, 700, 600, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(timedActionPercentFor(c.now, c.start, c.end), c.percent);
}

TEST(UnitStatsRecord, KindFlags) {
    EXPECT_EQ(heroKindFlags(0), 1u << 0 | 1u << 15 | 1u << 16 | 1u << 22 | 1u << 25 | 1u << 28);
    EXPECT_EQ(heroKindFlags(11), 1u << 15 | 1u << 16 | 1u << 22 | 1u << 23 | 1u << 25 | 1u << 28);
    EXPECT_EQ(heroKindFlags(19), 1u << 11 | 1u << 15 | 1u << 16 | 1u << 22 | 1u << 26 | 1u << 28 | 1u << 31);
    // Index 19 still has flags, while 20 and -1 lie outside the table and must give none instead
    // of reading past it.
    EXPECT_EQ(heroKindFlags(20), 0u);
    EXPECT_EQ(heroKindFlags(-1), 0u);
    EXPECT_EQ(unitKindFlags(rules::makeTypeCode("ATFX")), 1u << 9 | 1u << 19);
    EXPECT_EQ(unitKindFlags(rules::makeTypeCode("AADU")), 0x1004u);
    // The two codes hold the same letters in a different order, so the order has to count.
    EXPECT_TRUE(isSummonedCode(rules::makeTypeCode("ATAX")));
    EXPECT_FALSE(isSummonedCode(rules::makeTypeCode("AATX")));
}

class UnitStatsSetUp : public UnitTest {
protected:
    // Fills a type row with known values; only the hit points vary between tests. Rows are
    // numbered in the order they are made, and the tests rely on that for the type index.
    rules::ArmyType& row(const char* code, int hp) {
        // armyType returns a const reference to the table's own row. Writing through it is what
        // makes the values visible to initUnitStats, which looks the type up by code.
        rules::ArmyType& r = const_cast<rules::ArmyType&>(armyType(code, 1, 0));
        r.baseStats[rules::kCombatValue] = 7;
        r.baseStats[rules::kSpeed] = 9;
        r.baseStats[rules::kResistance] = 4;
        r.baseStats[rules::kHitPoints] = static_cast<int16_t>(hp);
        r.baseStats[rules::kSightClass] = 2;
        // Damage, damage kind and range, in that order: the tests expect damage 6 and kind 2 from
        // it.
        r.attackValues = {6, 2, 0};
        r.armourValues.armour = 3;
        r.armourValues.resistantGroup = -1;
        r.armourValues.vulnerableGroup = 2;
        r.specialAttack = 0x0503;
        r.growthCounter = 1;
        r.size = 2;
        return r;
    }
};

TEST_F(UnitStatsSetUp, ValuesFromTheTypeAndTheFallbacks) {
    // AFIR must be made first: it becomes row 0, whose 40 hit points an unknown code falls back
    // to. ASEC becomes row 1.
    row("AFIR", 40);
    row("ASEC", 120);
    rules::typeTables().armies[2].code = rules::makeTypeCode("HERO");  // first hero row
    // The hero row does not supply the values: a hero starts with combat 15, 200 hit points,
    // damage 30 and kind 6, and fromTable stays 0 to tell it from a unit filled from its row.
    struct Case {
        const char* code;
        int typeIndex, combat, maxHp, hp, damage, kind, fromTable;
    } cases[] = {
        {"ASEC", 1, 7, 120, 120, 6, 2, 1},
        {"AZZZ", 0, 7, 40, 40, 6, 2, 1},  // unknown: the first row
        {"HERO", 2, 15, 200, 200, 30, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UnitStats s;
        // A leftover value that must be gone afterwards, since initUnitStats has to reset the
        // record and not only fill in the type's fields.
        s.level = 9;
        initUnitStats(4, rules::makeTypeCode(c.code), s);
        EXPECT_EQ(s.typeIndex, c.typeIndex);
        EXPECT_EQ(s.combat, c.combat);
        EXPECT_EQ(s.maxHitPoints, c.maxHp);
        EXPECT_EQ(s.hitPoints, c.hp);
        EXPECT_EQ(s.damage, c.damage);
        EXPECT_EQ(s.damageKind, c.kind);
        EXPECT_EQ(s.fromTable, c.fromTable);
        EXPECT_EQ(s.level, 0);
        EXPECT_EQ(s.side, 4);
        EXPECT_EQ(s.flags[0], 1);
        EXPECT_EQ(s.flags[2], 1);
    }
    UnitStats s;
    initUnitStats(0, rules::makeTypeCode("ASEC"), s);
    EXPECT_EQ(s.specialAttack, 0x0503);
    EXPECT_EQ(s.growthCounter, 1);
    EXPECT_EQ(s.value118, 2);
    EXPECT_EQ(s.vulnerableKind, 2);
}

// A living hero's skill strengthens its side's units of one type; a campaign computer side of
// the lowest or highest difficulty gets its hit points scaled by the campaign setting.
TEST_F(UnitStatsSetUp, HeroSkillsAndCampaignDifficulty) {
    row("AEDX", 120);
    row("AONE", 1);
    const int16_t savedMode = game::gameMode();
    const core::Preferences savedPreferences = core::preferences();
    const rules::SideHeroRecord savedHero = rules::sideHeroRecord(1);
    // Skill 65 lifts the 120 hit points of AEDX to 132, but only while the side's hero lives.
    rules::sideHeroRecord(1).skills[0] = {65, 0, 2};
    // Setting 0 takes three quarters (120 to 90), 1 changes nothing and 2 adds a quarter (120 to
    // 150). Three quarters of 1 would round down to 0, a unit dead from the start, hence the lower
    // limit of 1.
    struct Case {
        const char* code;
        int heroHp;        // 0: no living hero
        int mode, difficulty, setting;
        int expected;
    } cases[] = {
        {"AEDX", 50, game::kSinglePlayer, 0, 1, 132},
        {"AEDX", 0, game::kSinglePlayer, 0, 1, 120},
        {"AONE", 0, game::kCampaign, 8, 0, 1},    // three quarters, at least 1
        {"AEDX", 0, game::kCampaign, 8, 0, 90},
        {"AEDX", 0, game::kCampaign, 0, 2, 150},
        {"AEDX", 0, game::kCampaign, 5, 2, 120},  // other difficulties unchanged
        {"AEDX", 0, game::kCampaign, 8, 1, 120},
        {"AEDX", 0, game::kSinglePlayer, 8, 0, 120},
    };
    // The hero is never placed on the map; its registry entry and its hit points are enough for
    // the skill to count.
    world::Unit hero(*world_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.expected));
        hero.stats.hitPoints = static_cast<int16_t>(c.heroHp);
        registry().sideHero[1] = c.heroHp ? &hero : nullptr;
        game::gameMode() = c.mode;
        // The slot is a computer's only in the campaign rows, so the last row differs from the
        // fourth in both mode and slot.
        game::setComputerSlot(1, c.mode == game::kCampaign);
        game::playerHeader(1).aiLevel = static_cast<int16_t>(c.difficulty);
        core::preferences().campaignDifficulty = static_cast<int16_t>(c.setting);
        UnitStats s;
        initUnitStats(1, rules::makeTypeCode(c.code), s);
        EXPECT_EQ(s.maxHitPoints, c.expected);
        EXPECT_EQ(s.hitPoints, c.expected);
    }
    // The registry must drop this pointer before the local hero goes out of scope.
    registry().sideHero[1] = nullptr;
    game::setComputerSlot(1, false);
    game::playerHeader(1).aiLevel = 0;
    game::gameMode() = savedMode;
    core::preferences() = savedPreferences;
    rules::sideHeroRecord(1) = savedHero;
}

TEST_F(UnitStatsSetUp, ResearchSwitchGivesDiseaseAttack) {
    row("AQRX", 50);
    rules::ResearchState saved = rules::researchState();
    // Switched on for side 2 only; side 3 builds the same type without it and serves as the
    // comparison.
    rules::researchState().switches[rules::kSwitchPQBP][2] = 1;
    UnitStats with, without;
    initUnitStats(2, rules::makeTypeCode("AQRX"), with);
    initUnitStats(3, rules::makeTypeCode("AQRX"), without);
    // Putting the state back this early is harmless, because both records already hold their
    // results.
    rules::researchState() = saved;
    // 1542 is 0x0606, which replaces the 0x0503 of the type row.
    EXPECT_EQ(with.specialAttack, 1542);
    EXPECT_EQ(with.growthCounter, 1);
    EXPECT_EQ(without.specialAttack, 0x0503);
}

}  // namespace

namespace {

using namespace world;

// Combat values of a unit with the research of its side and its own state.
class UnitCombatValues : public testsupport::UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        saved_ = rules::researchState();
        // Starts from empty research, so that codes left by another test cannot add to the
        // expected values.
        rules::researchState() = rules::ResearchState{};
        openMap(10, 10);
    }
    void TearDown() override {
        rules::researchState() = saved_;
        UnitTest::TearDown();
    }
    // Appends codes to the side's list and raises its count. Earlier codes stay, so a second call
    // adds to the first; tests that loop over cases clear the whole state themselves.
    void research(int side, std::initializer_list<const char*> codes) {
        for (const char* c : codes) rules::researchState().lists[side][rules::researchState().counts[side]++] = rules::makeTypeCode(c);
    }
    Unit& unitOf(const char* code, int damage, int kind, int range, int armour, int16_t side = 2) {
        // A type that already exists is used again, so cases with the same code share one row and
        // one type index; otherwise a striker row is made.
        const rules::ArmyType* type = rules::findUnitType(rules::makeTypeCode(code));
        UnitStats s;
        s.damage = static_cast<int16_t>(damage);
        s.damageKind = static_cast<int16_t>(kind);
        s.range = static_cast<int16_t>(range);
        s.armour = static_cast<int16_t>(armour);
        s.resistance = 5;
        return placeUnit(type ? *type : striker(code), 3, 3, side, s);
    }
    rules::ResearchState saved_;
};

TEST_F(UnitCombatValues, AttackRecordModifiers) {
    // The three results are damage, kind and range. Type bytes 3 and 2 turn 6 and 5 into 9 and 7,
    // but a melee range of 0 stays 0. A weakened unit's 9 is halved and rounded down to 4. A unit
    // that may not attack gets its stored values back, with neither research nor type bytes
    // applied.
    struct Case {
        const char* code;
        int damage, kind, range;
        std::initializer_list<const char*> research;
        uint16_t condition;
        int typeDamage, typeRange;
        int16_t expected[3];
    } cases[] = {
        {"AARC", 6, 0, 5, {}, 0, 0, 0, {6, 0, 5}},
        {"AARC", 6, 0, 5, {"PFLA"}, 0, 0, 0, {6, 11, 5}},     // flaming missiles
        {"ADNX", 6, 0, 5, {"PFLA"}, 0, 0, 0, {6, 0, 5}},      // not for these codes
        {"ASWD", 6, 0, 0, {"PFLA"}, 0, 0, 0, {6, 0, 0}},      // melee keeps its kind
        {"AEXX", 6, 6, 0, {"PFFI"}, 0, 0, 0, {6, 3, 0}},      // fire
        {"AARC", 6, 0, 5, {}, 0, 3, 2, {9, 0, 7}},            // the side's per-type bytes
        {"ASWD", 6, 6, 0, {}, 0, 3, 2, {9, 6, 0}},            // range byte only with a range
        {"ASWD", 9, 6, 0, {}, kConditionWeakened, 0, 0, {4, 6, 0}},
        {"AARC", 9, 0, 5, {}, kConditionNoRange, 0, 0, {9, 0, 0}},
        {"AARC", 9, 0, 5, {"PFLA"}, kConditionNoAttack, 3, 2, {9, 0, 5}},  // stored values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Also clears the type bytes, which would otherwise carry over to the next case with the
        // same code.
        rules::researchState() = rules::ResearchState{};
        research(2, c.research);
        Unit& u = unitOf(c.code, c.damage, c.kind, c.range, 0);
        // Can only be written once the unit exists, because the entry is found by its type index.
        rules::researchState().typeBonuses[2][u.typeIndex][rules::kBonusDamage] = static_cast<uint8_t>(c.typeDamage);
        rules::researchState().typeBonuses[2][u.typeIndex][rules::kBonusRange] = static_cast<uint8_t>(c.typeRange);
        u.stats.condition = c.condition;
        int16_t out[3];
        u.attackRecord(out, 1);
        EXPECT_EQ(std::vector<int16_t>(out, out + 3), std::vector<int16_t>(c.expected, c.expected + 3));
        // With 0 as the second argument the stored damage comes back without any bonus or
        // condition.
        u.attackRecord(out, 0);
        EXPECT_EQ(out[0], c.damage);
    }
}

TEST_F(UnitCombatValues, ArmourRecordResearchAndPenalty) {
    // Each armour level adds 5 to the base of 4: level 2 gives 14 and level 4 gives 24. PIRB
    // raises the level to at least 2 and is not added on top, so with PAR2 the result is 19. The
    // penalty comes off last: 4 + 5 - 20 would be -11 and is held at 0. An active shield simply
    // adds its bonus.
    struct Case {
        const char* code;
        std::initializer_list<const char*> research;
        int penalty, shield;
        int expected;
    } cases[] = {
        {"ASWD", {}, 0, 0, 4},
        {"ASWD", {"PMIT", "PANT"}, 0, 0, 19},
        {"ASWD", {"PANT", "PAR3"}, 0, 0, 14},
        {"ASWD", {"PAR1"}, 0, 0, 14},          // family level 2
        {"ASWD", {"PMAG"}, 0, 0, 9},
        {"AWJX", {"PIRB"}, 0, 0, 14},          // at least level 2
        {"AWJX", {"PIRB", "PAR2"}, 0, 0, 19},
        {"AHDX", {"PFPA", "PAR0"}, 0, 0, 24},  // level 4
        {"ASWD", {"PAR0"}, 20, 0, 0},          // never below 0
        {"ASWD", {}, 0, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        rules::researchState() = rules::ResearchState{};
        research(2, c.research);
        Unit& u = unitOf(c.code, 5, 6, 0, 4);
        u.armourPenalty = static_cast<int16_t>(c.penalty);
        u.shieldActive = c.shield != 0;
        u.shieldBonus = static_cast<uint8_t>(c.shield);
        int16_t out[3];
        u.armourRecord(out, 1);
        EXPECT_EQ(out[0], c.expected);
    }
}

TEST_F(UnitCombatValues, DefenceTableAndSpecialValues) {
    Unit& u = unitOf("AKJX", 5, 6, 0, 4);
    // One resistant kind can stand for a group: 9 sets slots 1 to 3 of the resistance row to 1,
    // while the single vulnerable kind 0 sets slot 0 to -1. In the armour row slots 1 to 3 hold
    // the unit's resistance of 5, and slot 4 is 0.
    u.stats.resistantKind = 9;    // ice, electricity and fire
    u.stats.vulnerableKind = 0;   // piercing
    u.stats.level = 3;
    rules::DefenceTable table;
    u.defenceTable(table, 0);
    EXPECT_EQ((std::vector<int16_t>(table.armour, table.armour + 7)), (std::vector<int16_t>{4, 5, 5, 5, 0, 4, 4}));
    EXPECT_EQ((std::vector<int32_t>(table.resistance, table.resistance + 7)), (std::vector<int32_t>{-1, 1, 1, 1, 0, 0, 0}));
    // An effect of kind 81 supplies slot 4, which was 0 before: its strength of 7 appears there
    // unchanged.
    services.effects[{&u, 81}] = 7;
    u.defenceTable(table, 1);
    EXPECT_EQ(table.armour[4], 7);

    // The unit's level of 3 is added to a base of 4; with the two research codes below the sum
    // becomes 7 + 6 + 3 = 16.
    EXPECT_EQ(u.deathblowChance(), 4 + 3);
    research(2, {"PDRA", "PQSA"});
    EXPECT_EQ(u.deathblowChance(), 7 + 6 + 3);
    Unit& plain = unitOf("ASWD", 5, 6, 0, 4);
    EXPECT_EQ(plain.deathblowChance(), 0);
    EXPECT_EQ(plain.sightRange(), 8);
    // A computer side sees one tile farther than a player's side with the same unit.
    services.computer[2] = true;
    EXPECT_EQ(plain.sightRange(), 9);
    EXPECT_EQ(plain.resistanceValue(1), 5);
    research(2, {"PRE0"});  // family level 1
    // Level 1 of this family adds 3, giving 5 + 3 = 8. With 0 as argument the stored 5 is
    // returned, as with the records above.
    EXPECT_EQ(plain.resistanceValue(1), 8);
    EXPECT_EQ(plain.resistanceValue(0), 5);
}

}  // namespace
