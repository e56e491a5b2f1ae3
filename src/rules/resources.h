#pragma once
// The players' four resources: storage limits, starting amounts, gains and spending with their
// statistics, and the periodic income, paid to the local player in sixteen slices.
#include <cstdint>

namespace rules {

constexpr int kResources = 4;  // 0 "G", 1 "M", 2 "S", 3 "C"
constexpr int kIncomeSlices = 16;
constexpr int32_t kIncomePeriod = 4000;
constexpr int kResourceSendCommand = 530;

struct ResourceLimits {
    int16_t limits[kResources] = {1000, 1000, 1000, 1000};
};

struct IncomeSlice {
    uint8_t done = 0;
    int32_t due = 0;
    int16_t amounts[kResources] = {};
};
struct IncomeSlices {
    IncomeSlice slices[kIncomeSlices];
    uint8_t active = 0;
    int32_t nextIncome = 0;  // game ms; 0 not started
};
IncomeSlices& incomeSlices();

// The resource of a quest's letter: "G" 0, "M" 1, "S" 2, "C" 3; -1 for any other letter.
int resourceOfLetter(char letter);

void resetGameStatistics();
// The player's limits; a scratch record of 1000 each for a player outside 0-6.
ResourceLimits& resourceLimits(int player);
// Starting amounts by the starting-resource option.
void setStartingResources(int option, int player);
void addResources(int player, const int16_t amounts[kResources]);
void spendResources(int player, const int16_t amounts[kResources]);
void deductResource0(int player, int amount);
void deductResource2(int player, int amount);
// Once per frame with the game time.
void resourceIncomeTick(int32_t now);

}  // namespace rules
