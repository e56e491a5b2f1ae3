/*
 * Pins down the four-letter type codes, whose first letter sits in the lowest byte, and the eight
 * facings, numbered 0 to 7 clockwise from negative y.
 */
#include "rules/type_code.h"

#include <gtest/gtest.h>

namespace {

using namespace rules;

TEST(TypeCode, LettersAndFamilies) {
    EXPECT_EQ(makeTypeCode("AHHX"), static_cast<TypeCode>('A' | 'H' << 8 | 'H' << 16 | 'X' << 24));
    EXPECT_EQ(cfgTypeCode("----"), 0u);
    EXPECT_EQ(makeTypeCode(nullptr), 0u);
    EXPECT_TRUE(isHeroCode(makeTypeCode("ABH1")));
    EXPECT_TRUE(isKeepCode(makeTypeCode("BKA0")));
    EXPECT_EQ(familyLevel(makeTypeCode("BAE2")), 2);
    EXPECT_EQ(familyLevel(makeTypeCode("BAE5")), -1);
    EXPECT_EQ(familyMember(makeTypeCode("BAE2"), 0), makeTypeCode("BAE0"));
    EXPECT_EQ(raceOfLetter('H'), 0);
    EXPECT_EQ(raceOfLetter('I'), 19);
    EXPECT_EQ(raceOfLetter('Z'), 0);
    EXPECT_EQ(raceLetter(1), 'D');
}

// An offset exactly twice as long on one axis still counts as diagonal: (4, 2) gives 3, while (5,
// 2) gives 2.
TEST(TypeCode, DirectionTo) {
    struct Case { int dx, dy, facing; };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 3, 4}, Case{-3, 0, 6}, Case{4, 2, 3}, Case{5, 2, 2}, Case{1, -5, 0},
                          Case{-2, -2, 7}, Case{-1, 3, 4}, Case{-2, 3, 5}, Case{2, -3, 1}}) {
        EXPECT_EQ(directionTo(10, 10, 10 + c.dx, 10 + c.dy), c.facing) << c.dx << "," << c.dy;
    }
}

// The x offset counts mirrored compared with directionTo, so -6 gives 2 instead of 6. The starting
// 9 is no facing, which exposes an output left unwritten.
TEST(TypeCode, FacingChange) {
    uint8_t facing = 9;
    EXPECT_FALSE(facingChange(4, 4, 0, facing));  // too short whatever the facing
    EXPECT_TRUE(facingChange(-6, 0, 0, facing));
    EXPECT_EQ(facing, 2);
    EXPECT_FALSE(facingChange(-6, 0, 2, facing));  // unchanged facing
    EXPECT_TRUE(facingChange(6, 6, 0, facing));
    EXPECT_EQ(facing, 5);
    EXPECT_TRUE(facingChange(1, -10, 4, facing));
    EXPECT_EQ(facing, 0);
}

}  // namespace
