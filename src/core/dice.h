#pragma once
// The game's random numbers: two 32-bit words, seeded from the clock at the first roll.
#include <cstdint>

namespace core {

class DiceGenerator {
public:
    static constexpr uint32_t kInitialWord0 = 0x2F6B3A91u;
    static constexpr uint32_t kInitialWord1 = 0x7C15D4E3u;

    int32_t rollDice(int16_t count, int16_t sides, int32_t bonus);
    uint32_t nextRandom();  // 0 to 65535
    uint32_t getDiceWord0() const { return word0_; }
    uint32_t getDiceWord1() const { return word1_; }
    // Sets word 0, and word 1 too unless word1 is -1 (0xFFFFFFFF); a pending clock seeding is dropped.
    void setDiceState(uint32_t word0, uint32_t word1);
    void setDiceWord0(uint32_t value) { word0_ = value; }
    void setDiceWord1(uint32_t value) { word1_ = value; }
    bool lazySeedPending() const { return lazySeed_; }

private:
    uint32_t word0_ = kInitialWord0;
    uint32_t word1_ = kInitialWord1;
    bool lazySeed_ = true;
};

// The process's generator: the shared game dice, which every machine of a game rolls in the same
// order, so only what every machine computes alike draws from it.
DiceGenerator& dice();
inline int32_t rollDice(int16_t count, int16_t sides, int32_t bonus) { return dice().rollDice(count, sides, bonus); }

// This machine's own generator, seeded from its clock: for rolls only this machine makes (what
// its view shows, decisions of the machine that gives an order or of the host alone whose result
// travels in a game command). Drawing from it never moves the shared dice.
DiceGenerator& machineDice();
inline int32_t rollMachineDice(int16_t count, int16_t sides, int32_t bonus) {
    return machineDice().rollDice(count, sides, bonus);
}

// Runs a roll of code that draws from the shared dice (a weighted pick of the rules, say) on this
// machine's own generator instead: the shared dice stay where they were.
template <typename Roll>
auto withMachineDice(Roll roll) {
    const DiceGenerator shared = dice();
    dice() = machineDice();
    auto result = roll();
    machineDice() = dice();
    dice() = shared;
    return result;
}

// Seconds since 1970 (UTC) plus the millisecond part of the current second.
uint32_t clockSeed();

}  // namespace core
