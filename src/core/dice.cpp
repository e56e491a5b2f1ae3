#include "core/dice.h"

#include "platform/clock.h"

namespace core {

DiceGenerator& dice() {
    static DiceGenerator generator;
    return generator;
}

DiceGenerator& machineDice() {
    static DiceGenerator generator;
    return generator;
}

uint32_t clockSeed() {
    const platform::WallTime now = platform::clock().wallTime();
    return static_cast<uint32_t>(now.seconds) + now.millis;
}

uint32_t DiceGenerator::nextRandom() {
    uint32_t sum = word0_ + word1_;
    if (sum < word0_) ++sum;  // end-around carry
    word1_ = word0_;
    word0_ = sum;
    return sum >> 16;
}

int32_t DiceGenerator::rollDice(int16_t count, int16_t sides, int32_t bonus) {
    if (lazySeed_) {
        word0_ = clockSeed();
        lazySeed_ = false;
    }
    if (count <= 0) return bonus;
    int32_t sum = 0;
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t r = nextRandom();
        const uint32_t product = r * static_cast<uint32_t>(static_cast<int32_t>(sides));
        int32_t value = static_cast<int32_t>(product / 65535u) + 1;
        if (value < 1) value = 1;
        if (value > sides) value = sides;
        sum += value;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(bonus));  // wraps, never traps
}

void DiceGenerator::setDiceState(uint32_t word0, uint32_t word1) {
    // A state that was set is the state the next roll continues from: every machine of a game
    // sets the same words, so none may reseed from its own clock afterwards.
    lazySeed_ = false;
    word0_ = word0;
    if (word1 != 0xFFFFFFFFu) word1_ = word1;
}

}  // namespace core
