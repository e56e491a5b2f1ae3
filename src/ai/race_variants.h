#pragma once
// The race variants of the computer player's planning. Every race shares the base planner
// except in `replan`: races 6, 7 and 8 count their workers more heavily, and races 2 and 18,
// whose units transform along chains into stronger units, pace those chains together.
#include <memory>

#include "ai/production_planner.h"

namespace ai {

// The planner of a race 0-19 (the neutral side passes 0); null for a race outside 0-19 or, in
// the earlier revision, outside 0-15.
std::unique_ptr<ProductionPlanner> makeProductionPlanner(int race, int side, AiSettingsStore* store);

// What the worker boost adds to the kind-2 site weight for n workers.
int workerBoost(int race, int difficulty, int workers);

// Races 6, 7 and 8: the worker boost, then the base replan.
class WorkerBoostPlanner : public ProductionPlanner {
public:
    WorkerBoostPlanner(int race, int side, AiSettingsStore* store);
    void replan() override;

private:
    int boostRace_;
};

// The members of a transformation chain and how its stages feed each other.
struct ProductionChain;
const ProductionChain& chainU();  // race 2
const ProductionChain& chainN();  // race 18

constexpr int kChainMembers = 7;

// Races 2 and 18: the chain replan.
class ChainPlanner : public ProductionPlanner {
public:
    ChainPlanner(int race, int side, AiSettingsStore* store);
    void replan() override;

    // The chain variant of a wish's interval: later stages priced with their earlier stages, each
    // ratio one more, and the listed codes divided by the difficulty's factor.
    int32_t wishInterval(const ProductionWish& wish, uint16_t bits, const int64_t totals[kResourceKinds], int64_t factor,
                         const int gatherers[kResourceKinds]) override;
    // After the units: the chain's intervals combined.
    void categoryPaced(uint16_t bits) override;
    // The combining steps of the chain's intervals (after category 1): each earlier stage is
    // produced at the sum of its own rate and the next stage's.
    void combineChainIntervals();
    // Looks up the chain members' unit options (once; repeated calls keep the first answer).
    void lookUpChain();

    uint8_t lookupDone = 0;
    int16_t chainPositions[kChainMembers] = {-1, -1, -1, -1, -1, -1, -1};

private:
    const ProductionChain& chain_;
    int chainRace_;
};

}  // namespace ai
