#pragma once
// The weighted random pick of the item and mercenary tables: running totals of the weights,
// one draw of the dice generator scaled to the total, the first running total at least the roll.
#include <cstdint>
#include <vector>

namespace rules {

class WeightedPick {
public:
    // Adds a candidate; weights of 0 or less are never picked.
    void add(int index, int32_t weight);
    // The picked index, or 1 when no candidate has a weight (or the index found is 0).
    int pick() const;
    int64_t total() const { return total_; }

private:
    struct Entry {
        int64_t runningTotal;
        int index;
    };
    std::vector<Entry> entries_;
    int64_t total_ = 0;
};

// A roll from 1 to sides (at least 1) with one draw of the dice generator, as rollDice (1,
// sides, 0) rolls it but for sides above 32,767 as well.
int64_t rollWideDie(int64_t sides);

}  // namespace rules
