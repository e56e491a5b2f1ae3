#include "core/dice.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// A generator past its lazy seeding, set to two words.
core::DiceGenerator seeded(uint32_t word0, uint32_t word1) {
    platform::ManualClock manual(0, platform::WallTime{0, 0});
    platform::setClock(&manual);
    core::DiceGenerator dice;
    dice.rollDice(0, 6, 0);
    platform::setClock(nullptr);
    dice.setDiceState(word0, word1);
    return dice;
}
}  // namespace

TEST(Dice, NextRandomAddsWithEndAroundCarry) {
    core::DiceGenerator dice = seeded(0x80000000u, 0x80000000u);
    EXPECT_EQ(dice.nextRandom(), 0u);  // 0x80000000 + 0x80000000 carries: s = 1
    EXPECT_EQ(dice.getDiceWord0(), 1u);
    EXPECT_EQ(dice.getDiceWord1(), 0x80000000u);
    EXPECT_EQ(dice.nextRandom(), 0x8000u);  // s = 0x80000001
    EXPECT_EQ(dice.nextRandom(), 0x8000u);  // s = 0x80000002
    EXPECT_EQ(dice.getDiceWord0(), 0x80000002u);
    EXPECT_EQ(dice.nextRandom(), 0u);       // 0x80000002 + 0x80000001 carries: s = 4
}

TEST(Dice, RollsFollowTheRule) {
    struct Case { int16_t count, sides; int32_t bonus; int32_t expected; };
    // With both words 0x80000000 the draws are 0, 0x8000, 0x8000, 0, ...
    const Case cases[] = {
        {0, 6, 5, 5},    // draws nothing
        {-3, 6, 2, 2},
        {1, 1, 0, 1},    // always 1
        {2, 0, 0, 0},    // raised to 1, then clamped to 0
        {1, 6, 0, 1},    // r = 0
        {2, 6, 10, 15},  // r = 0 gives 1, r = 0x8000 gives 32768*6/65535+1 = 4
        {3, 100, 0, 1 + 51 + 51},
    };
    for (const Case& c : cases) {
        core::DiceGenerator dice = seeded(0x80000000u, 0x80000000u);
        EXPECT_EQ(dice.rollDice(c.count, c.sides, c.bonus), c.expected) << c.count << "d" << c.sides << "+" << c.bonus;
    }
}

TEST(Dice, SameWordsGiveTheSameSequenceAndEveryFaceAppears) {
    core::DiceGenerator a = seeded(12345u, 67890u);
    core::DiceGenerator b = seeded(12345u, 67890u);
    std::set<int32_t> faces;
    for (int i = 0; i < 2000; ++i) {
        const int32_t roll = a.rollDice(1, 6, 0);
        EXPECT_EQ(roll, b.rollDice(1, 6, 0));
        faces.insert(roll);
    }
    EXPECT_EQ(faces, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Dice, FirstRollSeedsWordZeroFromTheClockUnlessAStateWasSet) {
    platform::ManualClock manual(0, platform::WallTime{1700000000, 250});
    platform::setClock(&manual);
    EXPECT_EQ(core::clockSeed(), 1700000250u);
    core::DiceGenerator dice;
    EXPECT_EQ(dice.rollDice(0, 6, 5), 5);  // the first roll seeds word 0 from the clock
    EXPECT_EQ(dice.getDiceWord0(), 1700000250u);
    EXPECT_FALSE(dice.lazySeedPending());
    // A state set before the first roll is kept: two machines set to the same words roll alike.
    core::DiceGenerator first, second;
    first.setDiceState(7u, 9u);
    manual.setWallTime({1700000001, 999});
    second.setDiceState(7u, 9u);
    EXPECT_FALSE(first.lazySeedPending());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(first.rollDice(1, 100, 0), second.rollDice(1, 100, 0));
    EXPECT_EQ(first.getDiceWord1(), second.getDiceWord1());
    dice.setDiceState(7u, 9u);
    dice.setDiceState(1u, 0xFFFFFFFFu);  // -1 keeps word 1
    EXPECT_EQ(dice.getDiceWord1(), 9u);
    platform::setClock(nullptr);
}

// Rolls of this machine's own generator leave the shared dice where they were, so a roll made
// on one machine only cannot put the machines' shared sequences out of step.
TEST(Dice, MachineRollsNeverMoveTheSharedDice) {
    core::dice().setDiceState(11u, 13u);
    for (int i = 0; i < 10; ++i) core::rollMachineDice(1, 100, 0);
    EXPECT_EQ(core::dice().getDiceWord0(), 11u);
    EXPECT_EQ(core::dice().getDiceWord1(), 13u);
    EXPECT_NE(&core::machineDice(), &core::dice());
}
