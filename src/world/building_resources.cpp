// Resource buildings and keeps: a building's share of its side's income, the stock it yields
// from and the storage limits a keep gives.
#include <algorithm>

#include "core/revision.h"
#include "rules/type_code.h"
#include "world/building.h"
#include "world/building_look.h"
#include "world/building_services.h"
#include "world/figures/figure_base.h"

namespace world {

namespace {

// The storage limit of a keep by the digit that ends its code; 0 for any other ending.
int keepStorageLimit(rules::TypeCode code) {
    // Each digit adds 500: 0 gives 1000, 2 gives 2000 and 4 gives 3000.
    const char digit = rules::typeCodeLetter(code, 3);
    return digit >= '0' && digit <= '4' ? 1000 + 500 * (digit - '0') : 0;
}

rules::TypeCode codeOf(const Building& building) { return building.figure ? building.figure->code : 0; }

char upperLetter(rules::TypeCode code, int position) {
    const char c = rules::typeCodeLetter(code, position);
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The stocks in the order they are read and set: 0, 2, 3, 1.
constexpr int kStockOrder[4] = {0, 2, 3, 1};

}  // namespace

// Goes by the rates, not the type code. An emptied stock leaves a rate of 1, so such a building
// still counts.
bool Building::producesResources() const {
    return std::any_of(std::begin(stats.resourceRate), std::end(stats.resourceRate), [](int16_t r) { return r > 0; });
}

bool Building::isResourceBuilding() const { return upperLetter(codeOf(*this), 1) == 'R'; }

bool Building::isKeep() const { return rules::typeCodeLetter(codeOf(*this), 1) == 'K'; }

// Returns the first stock that is not empty in kStockOrder: with {0, 40, 0, 7} that is 7, from
// index 3.
int16_t Building::remainingResource() const {
    for (int r : kStockOrder)
        if (stats.resourceLeft[r] >= 1) return stats.resourceLeft[r];
    return 0;
}

// Writes to the stock remainingResource would report. If all are empty nothing changes, so this
// cannot refill a building.
void Building::setRemainingResource(int value) {
    // A stock never goes below empty, whatever a peer sends.
    const int16_t stock = static_cast<int16_t>(std::clamp(value, 0, 32767));
    for (int r : kStockOrder) {
        if (stats.resourceLeft[r] >= 1) {
            stats.resourceLeft[r] = stock;
            return;
        }
    }
}

// Tests the rates in the same order as kStockOrder; -1 means none.
int16_t Building::resourceKindProduced() const {
    const int16_t* rate = stats.resourceRate;
    if (rate[0] > 0) return 0;
    if (rate[2] > 0) return 2;
    if (rate[3] >= 1) return 3;
    if (rate[1] >= 1) return 1;
    return -1;
}

// Resource yields and keep limits are assigned, not added, and a dead or disabled building leaves
// both arrays as passed in. Stocks change only with apply set and held given.
void Building::income(int32_t* yield, int32_t* limits, bool apply, int multiplier, const uint8_t* held) {
    if (isDead() || disabled) return;
    BuildingServices& services = buildingServices();
    const rules::TypeCode code = codeOf(*this);
    if (isResourceBuilding()) {
        const bool earlier = core::revision().id == core::RevisionId::Earlier;
        int32_t bonus[4] = {};
        for (int r = 0; r < 4; ++r) {
            yield[r] = multiplier * stats.resourceRate[r];
            // Each worker adds one to a kind that yields; a count of -1 adds nothing.
            bonus[r] = yield[r] != 0 ? std::max<int16_t>(garrisonCount, 0) : 0;
        }
        if (!exhausted) {
            const int race = services.race(side);
            const int strength = services.heroAlive(side) ? services.heroEffectStrength(side, 130) : 0;
            for (int r = 0; r < 4; ++r) {
                if (!earlier) {
                    if (race == 6 || race == 7) bonus[r] /= 2;
                    // Whole-number steps: 5 workers of race 6 give 2, and strength 1 makes that 2
                    // + 2 * 1 / 2 = 3.
                    bonus[r] += bonus[r] * strength / 2;
                }
                yield[r] += bonus[r];
            }
        }
        if (apply && held) {
            bool changed = false;
            for (int r = 0; r < 4; ++r) {
                if (stats.resourceRate[r] == 0 || held[r]) continue;
                // Rate 10, multiplier 2 and bonus 3 take 23; from a stock of 20 that leaves -3, so
                // the stock becomes 0.
                const int32_t left = stats.resourceLeft[r] - (stats.resourceRate[r] * multiplier + (exhausted ? 0 : bonus[r]));
                if (left <= 0) {
                    stats.resourceLeft[r] = 0;
                    stats.resourceRate[r] = 1;  // an empty vein still trickles
                } else {
                    stats.resourceLeft[r] = static_cast<int16_t>(left);
                }
                changed = true;
            }
            // An exhausted building skips this, so the panel call and the change of look are not
            // repeated.
            if (changed && !exhausted) {
                services.notifyPanel(1, side, id);
                if (std::all_of(std::begin(stats.resourceLeft), std::end(stats.resourceLeft), [](int16_t s) { return s == 0; })) {
                    exhausted = 1;
                    if (BuildingLook* shown = look()) {
                        shown->showState(kLookExhausted, 0);
                        shown->refreshLook();
                    }
                }
            }
        }
    } else if (isKeep()) {
        // A limit of 0 leaves the caller's limits alone.
        if (const int limit = keepStorageLimit(code))
            for (int r = 0; r < 4; ++r) limits[r] = limit;
    }
    // These codes match neither branch above, so 2 is added to the caller's value, without the
    // multiplier.
    if (code == rules::makeTypeCode("BPMW")) yield[0] += 2;
    else if (code == rules::makeTypeCode("BPOP") && core::revision().id != core::RevisionId::Earlier) yield[3] += 2;
}

}  // namespace world
