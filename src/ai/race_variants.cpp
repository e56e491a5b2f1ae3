/*
 * Adapts the common production planner to particular races, with a factory that picks the variant
 * by race number. One variant raises a site weight by the size of the work force before the base
 * planner replans. The other deals with units made in stages: wishInterval prices a later stage
 * together with its earlier ones, and categoryPaced then shortens the intervals of the earlier
 * stages so that they also supply the later ones. That second pass relies on the unit intervals
 * having been set and on the member positions, which are looked up once.
 */
#include "ai/race_variants.h"

#include <algorithm>
#include <climits>

#include "core/revision.h"

namespace ai {

using rules::makeTypeCode;

struct ProductionChain {
    // The members, root first; a member's earlier stages are listed by their member index.
    const char* members[kChainMembers];
    // The -1 is needed in short rows because the remaining elements are zero, which is the root's
    // index; a row with three stages has no end mark.
    int earlier[kChainMembers][3];  // -1 after the last
    // The combining steps (a into b), by member index.
    int steps[6][2];
};

namespace {

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

// Chain U: AUIX -> AUJX (-> AULX -> AUAX, -> AUMX), AUKX (-> AUXX).
constexpr ProductionChain kChainU = {
    {"AUIX", "AUJX", "AUKX", "AULX", "AUMX", "AUXX", "AUAX"},
    {{-1}, {0, -1}, {0, -1}, {1, 0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 1, 0}},
    {{6, 3}, {3, 1}, {4, 1}, {5, 2}, {1, 0}, {2, 0}},
};
// Chain N: ANLX -> ANSX (-> AADB), ANFX (-> AADR), ANGX (-> AADG).
constexpr ProductionChain kChainN = {
    {"ANLX", "ANSX", "ANFX", "ANGX", "AADB", "AADR", "AADG"},
    {{-1}, {0, -1}, {0, -1}, {0, -1}, {1, 0, -1}, {2, 0, -1}, {3, 0, -1}},
    {{6, 3}, {3, 0}, {5, 2}, {2, 0}, {4, 1}, {1, 0}},
};

// Unit codes whose stored interval the chain pacing divides by the difficulty's factor.
constexpr const char* kDividedCodes[] = {"AADU", "ATAX", "ATBX", "ATCX", "ATDX", "ATEX", "ATFX", "ATHX",
                                         "ATJX", "ATKX", "ATMX", "ATOX", "ATQX", "ATUX", "ATVX", "ATWX"};

bool dividedCode(TypeCode code, int race) {
    if (race == 2 && code == makeTypeCode("AADR")) return true;
    for (const char* divided : kDividedCodes)
        if (code == makeTypeCode(divided)) return true;
    return false;
}

// Levels 1 to 3 divide by themselves; anything else, including values outside the normal range,
// divides by 4.
int difficultyDivisor(int difficulty) { return difficulty >= 1 && difficulty <= 3 ? difficulty : 4; }

}  // namespace

const ProductionChain& chainU() { return kChainU; }
const ProductionChain& chainN() { return kChainN; }

// Returns the amount to add to the weight: at difficulty 5, 10 workers give 40. At difficulty 7
// race 7 gets half the factor of the others, and the earlier revision gives no extra factor.
int workerBoost(int race, int difficulty, int workers) {
    int factor = 1;
    switch (difficulty) {
    case 3:
    case 4: factor = 3; break;
    case 5: factor = 4; break;
    case 6: factor = 8; break;
    case 7: factor = earlierRevision() ? 1 : (race == 7 ? 8 : 16); break;
    default: factor = 1; break;
    }
    return factor * workers;
}

WorkerBoostPlanner::WorkerBoostPlanner(int race, int side, AiSettingsStore* store)
    : ProductionPlanner(side, store), boostRace_(race) {}

void WorkerBoostPlanner::replan() {
    const int count = workerPosition >= 0 ? unitOptions[workerPosition].owned : 0;
    // The weight is a byte: a large work force holds it at the top.
    const int boosted = siteWeight[2] + workerBoost(boostRace_, difficulty(), std::max(0, count));
    // For example, a weight of 200 with 10 workers at factor 16 makes 360 and is stored as 255.
    siteWeight[2] = static_cast<uint8_t>(std::min(boosted, 255));
    ProductionPlanner::replan();
}

ChainPlanner::ChainPlanner(int race, int side, AiSettingsStore* store)
    : ProductionPlanner(side, store), chain_(race == 2 ? kChainU : kChainN), chainRace_(race) {
    computeProductionOrder();
}

// The positions are kept for the planner's life, so the unit options must be filled before the
// first call and not reordered later.
void ChainPlanner::lookUpChain() {
    if (lookupDone) return;
    for (int m = 0; m < kChainMembers; ++m)
        chainPositions[m] = static_cast<int16_t>(unitOptionIndex(makeTypeCode(chain_.members[m])));
    lookupDone = 1;
}

void ChainPlanner::replan() {
    lookUpChain();
    ProductionPlanner::replan();
}

int32_t ChainPlanner::wishInterval(const ProductionWish& wish, uint16_t bits, const int64_t totals[kResourceKinds],
                                   int64_t factor, const int gatherers[kResourceKinds]) {
    // Later chain stages cost what their earlier stages cost as well.
    int64_t cost[kResourceKinds] = {wish.cost[0], wish.cost[1], wish.cost[2], wish.cost[3]};
    if (bits == kWishUnits) {
        // Starts at 1 because the root has no earlier stage and keeps the wish's own cost. For
        // AUAX the sum covers AUAX, AULX, AUJX and AUIX.
        for (int m = 1; m < kChainMembers; ++m) {
            if (wish.code != makeTypeCode(chain_.members[m])) continue;
            int16_t own[kResourceKinds];
            typeCostFor(wish.code, side_, own);
            for (int k = 0; k < kResourceKinds; ++k) cost[k] = own[k];
            for (int e : chain_.earlier[m]) {
                if (e < 0) break;
                int16_t stage[kResourceKinds];
                typeCostFor(makeTypeCode(chain_.members[e]), side_, stage);
                for (int k = 0; k < kResourceKinds; ++k) cost[k] += stage[k];
            }
        }
    }
    int64_t largest = 0;
    if (wish.priority == 0) {
        // A wish without priority gets a fixed long interval of 4000 * 10001 = 40004000 before any
        // division.
        largest = 10001;
    } else {
        for (int k = 0; k < kResourceKinds; ++k) {
            // The scarcest resource sets the pace. With factor 100, 5 gatherers and priority 50
            // the divisor is 251; a total of 2 at cost 500 gives 1000 / 251 + 1 = 4, an interval
            // of 16000. Without gatherers the divisor is 1.
            const int64_t divisor = std::max<int64_t>(1, (factor * gatherers[k] / 100) * wish.priority + 1);
            largest = std::max(largest, totals[k] * cost[k] / divisor + 1);
        }
    }
    // Clamped in 64 bits, before the narrowing cast could wrap a very large value.
    int64_t interval = std::clamp<int64_t>(4000 * largest, INT32_MIN, INT32_MAX);
    if (rules::isUnitCode(wish.code) && dividedCode(wish.code, chainRace_)) interval /= difficultyDivisor(difficulty());
    return static_cast<int32_t>(interval);
}

void ChainPlanner::categoryPaced(uint16_t bits) {
    if (bits == kWishUnits) combineChainIntervals();
}

void ChainPlanner::combineChainIntervals() {
    lookUpChain();
    constexpr int64_t kRate = 3000000;
    // The steps run from the last stages toward the root, so AUAX shortens AULX, which then
    // shortens AUJX, and so on to AUIX.
    for (const auto& step : chain_.steps) {
        const int a = chainPositions[step[0]], b = chainPositions[step[1]];
        // Steps with a member the race's table lacks are skipped.
        if (a < 0 || b < 0) continue;
        const int32_t later = unitOptions[a].interval, earlier = unitOptions[b].interval;
        if (later == -1 || earlier == -1) continue;
        // Adds the two production rates and turns the sum back into an interval: 30000 and 15000
        // give 100 + 200 = 300, so the earlier stage gets 10000. The lower bounds of 1 prevent a
        // division by zero.
        const int64_t rate = kRate / std::max<int64_t>(1, later) + kRate / std::max<int64_t>(1, earlier);
        unitOptions[b].interval = static_cast<int32_t>(kRate / std::max<int64_t>(1, rate));
    }
}

// Returns null for a race outside the revision's range, so the caller must check; under the
// earlier revision that includes race 18.
std::unique_ptr<ProductionPlanner> makeProductionPlanner(int race, int side, AiSettingsStore* store) {
    const int races = earlierRevision() ? 16 : 20;
    if (race < 0 || race >= races) return nullptr;
    switch (race) {
    case 6:
    case 7:
    case 8: return std::make_unique<WorkerBoostPlanner>(race, side, store);
    case 2:
    case 18: return std::make_unique<ChainPlanner>(race, side, store);
    default: return std::make_unique<ProductionPlanner>(side, store);
    }
}

}  // namespace ai
