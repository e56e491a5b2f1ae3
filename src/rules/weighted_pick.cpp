/*
 * Picks an index with a chance proportional to its weight: weights 3 and 5 are stored as running
 * totals 3 and 8, so a roll of 4 finds the second.
 */
#include "rules/weighted_pick.h"

#include "core/dice.h"

namespace rules {

void WeightedPick::add(int index, int32_t weight) {
    // Skipping these keeps the running totals strictly rising, which the search in pick relies on.
    if (weight <= 0) return;
    total_ += weight;
    entries_.push_back({total_, index});
}

int64_t rollWideDie(int64_t sides) {
    if (sides < 1) sides = 1;
    core::DiceGenerator& generator = core::dice();
    if (generator.lazySeedPending()) generator.rollDice(0, 0, 0);  // seeds from the clock, draws nothing
    const uint64_t r = generator.nextRandom();
    int64_t value = static_cast<int64_t>(r * static_cast<uint64_t>(sides) / 65535u) + 1;
    // When r is 65,535 the division yields sides, and the added 1 would go one past the top.
    if (value > sides) value = sides;
    return value;
}

int WeightedPick::pick() const {
    const int64_t roll = rollWideDie(total_);  // drawn even when nothing qualifies
    if (total_ <= 0) return 1;
    for (const Entry& entry : entries_) {
        if (entry.runningTotal >= roll) return entry.index > 0 ? entry.index : 1;
    }
    return 1;
}

}  // namespace rules
