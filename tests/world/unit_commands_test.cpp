/*
 * Pins the exact bytes that the step, tile action and attack packers produce, comparing them with
 * layouts written out by hand, so a moved field or changed width fails here. Only packing is
 * exercised; nothing is sent or read back.
 */
#include <gtest/gtest.h>

#include "world/unit_commands.h"

namespace {

using namespace world;

TEST(UnitCommands, MoveStepBytes) {
    struct Case {
        int side, speed, id, x, y;
        std::array<uint8_t, 5> bytes;
    } cases[] = {
        {0, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
        {3, 12, 0x1234, 200, 17, {3 | 12 << 3, 0x34, 0x12, 200, 17}},
        {6, 30, 13999, 255, 255, {6 | 30 << 3, 0xAF, 0x36, 255, 255}},
        {2, 31, 5, 1, 2, {2 | 30 << 3, 5, 0, 1, 2}},   // speeds past 30 are sent as 30
        {1, 200, 5, 1, 2, {1 | 30 << 3, 5, 0, 1, 2}},  // and never spill into the side bits
        {1, -4, 5, 1, 2, {1, 5, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(packMoveStep(c.side, c.speed, c.id, c.x, c.y), c.bytes);
    }
}

TEST(UnitCommands, TileActionStepBytes) {
    EXPECT_EQ(packTileActionStep(0x0ABC, 9, 250), (std::array<uint8_t, 4>{0xBC, 0x0A, 9, 250}));
}

TEST(UnitCommands, AttackStepWords) {
    AttackStep s;
    s.attackerId = 12001;  // 14 bits
    s.targetId = 2047;
    s.attackerSide = 6;
    s.damage = 1023;
    s.counter = 0xA5;
    s.roll = 100;
    s.attackSpeed = 10;
    s.attackerX = 1;
    s.attackerY = 2;
    s.targetX = 3;
    s.targetY = 250;
    s.effectKind = 31;
    s.effectValue = 0x81;
    s.range = 63;
    s.direction = 5;
    s.targetSide = 1;
    s.damageKind = 11;
    const auto b = packAttackStep(s);
    auto word = [&](int i) {
        // The top byte is widened before its shift, because 250 << 24 would not fit a signed int.
        return static_cast<uint32_t>(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16) | static_cast<uint32_t>(b[4 * i + 3]) << 24;
    };
    EXPECT_EQ(word(0), 12001u | 2047u << 14 | 6u << 28);
    EXPECT_EQ(word(1), 1023u | 0xA5u << 10 | 100u << 18 | 10u << 25);
    EXPECT_EQ(word(2), 1u | 2u << 8 | 3u << 16 | 250u << 24);
    EXPECT_EQ(word(3), 31u | 0x81u << 5 | 63u << 16 | 5u << 22 | 1u << 25 | 11u << 28);
    // Values wider than their field are cut to it and do not disturb their neighbours.
    AttackStep wide;
    wide.damage = 1024 + 7;
    wide.roll = 128 + 3;
    EXPECT_EQ(packAttackStep(wide)[4], 7);
    // Roll starts at bit 18 of the second word, which is bit 2 of byte 6; 131 keeps its low seven
    // bits, 3, giving 12.
    EXPECT_EQ(packAttackStep(wide)[6], 3 << 2);
}

}  // namespace
