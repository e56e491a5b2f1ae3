#pragma once
// The host's random weather changer under seeded machine dice: its table of new kinds, and seeds
// whose rolls give a chosen outcome, found by rolling a copy of the generator the way the
// changer's rule reads the rolls.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/dice.h"

namespace weathertest {

// The changer's table: the kind each current kind turns into by outcome A-D.
constexpr int kTable[14][4] = {
    {0, 0, 7, 13}, {0, 0, 2, 6},   {0, 1, 5, 6},   {1, 1, 6, 13},  {0, 0, 5, 6},
    {0, 4, 6, 6},  {1, 4, 13, 13}, {0, 0, 8, 10},  {0, 0, 9, 10},  {1, 8, 10, 13},
    {8, 8, 13, 13}, {1, 8, 12, 13}, {8, 11, 13, 13}, {8, 11, 6, 6},
};

// Spreads a small seed over both words of a generator (small words make small first rolls).
inline void seedDice(core::DiceGenerator& dice, uint32_t seed) {
    dice.setDiceState(seed * 0x9E3779B9u, seed * 0x85EBCA6Bu + 1);
}

// What a sequence of rolls from a seed means to the changer: the outcome (0-3 for A-D, 4 none)
// and the last roll r.
struct Rolled {
    int outcome;
    int r;
};
inline Rolled rolledFrom(uint32_t seed, bool randomWeather) {
    static constexpr int kChances[2][4] = {{15, 30, 18, 8}, {12, 25, 20, 10}};
    core::DiceGenerator dice;
    seedDice(dice, seed);
    int outcome = 4;
    for (int i = 0; i < 4 && outcome == 4; ++i)
        if (dice.rollDice(1, 100, 0) < kChances[randomWeather ? 1 : 0][i]) outcome = i;
    return {outcome, dice.rollDice(1, 100, 0)};
}
// The first seed whose rolls give the outcome (and an r below 75 or not, when asked).
inline uint32_t seedFor(int outcome, bool randomWeather, int rBelow75 = -1) {
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        const Rolled rolled = rolledFrom(seed, randomWeather);
        if (rolled.outcome != outcome) continue;
        if (rBelow75 >= 0 && (rolled.r < 75) != (rBelow75 == 1)) continue;
        return seed;
    }
    ADD_FAILURE() << "no seed for outcome " << outcome;
    return 1;
}

}  // namespace weathertest
