#include <gtest/gtest.h>

#include <cstring>

#include "frontend/game_setup.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "unit_test_support.h"
#include "world/unit_stats.h"

namespace {

using namespace world;
using testsupport::UnitTest;

TEST(UnitStatsRecord, FieldsSitAtTheirOffsets) {
    UnitStats s;
    s.level = 7;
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
    auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    struct Field {
        size_t offset;
        int value;
    } fields[] = {{0, 7},       {4, 0x0304},   {6, 0x0102}, {40, 0x0506}, {82, 1},      {84, 1},
                  {86, 0x1111}, {88, 0x1212},  {96, 0x1313}, {98, 0x1414}, {102, 0x1515}, {104, 0x1616},
                  {106, 0xFFFF}, {112, 0x1717}, {114, 0x0606}, {118, 0x1818}, {126, 9},     {128, 0xFFFE},
                  {130, 0xFFFF}, {132, 5}};
    for (const Field& f : fields) EXPECT_EQ(u16(f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(b[120], 1);
    EXPECT_EQ(b[134], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[42])), "Hold");

    UnitStats back;
    platform::ByteReader in(b.data(), b.size());
    ASSERT_TRUE(readUnitStats(in, back));
    std::vector<uint8_t> again;
    platform::ByteWriter rewrite(again);
    writeUnitStats(rewrite, back);
    EXPECT_EQ(again, b);
}

TEST(UnitStatsRecord, ShortInputAndLongNamesAreRefusedOrCut) {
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

    setUnitName(s, "A name much longer than the forty bytes that the field can hold");
    EXPECT_EQ(std::strlen(s.name), kUnitNameBytes - 1);
}

TEST(UnitStatsRecord, MissileHitChance) {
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
    EXPECT_EQ(heroKindFlags(20), 0u);
    EXPECT_EQ(heroKindFlags(-1), 0u);
    EXPECT_EQ(unitKindFlags(rules::makeTypeCode("ATFX")), 1u << 9 | 1u << 19);
    EXPECT_EQ(unitKindFlags(rules::makeTypeCode("AADU")), 0x1004u);
    EXPECT_TRUE(isSummonedCode(rules::makeTypeCode("ATAX")));
    EXPECT_FALSE(isSummonedCode(rules::makeTypeCode("AATX")));
}

class UnitStatsSetUp : public UnitTest {
protected:
    rules::ArmyType& row(const char* code, int hp) {
        rules::ArmyType& r = const_cast<rules::ArmyType&>(armyType(code, 1, 0));
        r.baseStats[rules::kCombatValue] = 7;
        r.baseStats[rules::kSpeed] = 9;
        r.baseStats[rules::kResistance] = 4;
        r.baseStats[rules::kHitPoints] = static_cast<int16_t>(hp);
        r.baseStats[rules::kSightClass] = 2;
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
    row("AFIR", 40);
    row("ASEC", 120);
    rules::typeTables().armies[2].code = rules::makeTypeCode("HERO");  // first hero row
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

TEST_F(UnitStatsSetUp, ResearchSwitchGivesDiseaseAttack) {
    row("AQRX", 50);
    rules::ResearchState saved = rules::researchState();
    rules::researchState().switches[rules::kSwitchPQBP][2] = 1;
    UnitStats with, without;
    initUnitStats(2, rules::makeTypeCode("AQRX"), with);
    initUnitStats(3, rules::makeTypeCode("AQRX"), without);
    rules::researchState() = saved;
    EXPECT_EQ(with.specialAttack, 1542);
    EXPECT_EQ(with.growthCounter, 1);
    EXPECT_EQ(without.specialAttack, 0x0503);
}

}  // namespace
