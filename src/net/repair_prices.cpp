// The price of a repair.
#include "net/repair_prices.h"

#include <algorithm>

#include "rules/research.h"
#include "rules/type_records.h"
#include "world/building.h"

namespace net {
namespace {

// Both times are fixed, whatever the damage; only the costs scale with it.
constexpr int kNormalSeconds = 90, kFastSeconds = 45;
constexpr int kLeastCost = 5;

}  // namespace

bool repairPricesAt(const world::Building& building, int current, RepairPrices& out) {
    const int maximum = building.maxHitPoints(1);
    // Nothing is written to out before both early returns, so a false result leaves the caller's
    // values standing.
    if (maximum <= 0) return false;
    // The damage in percent; hit points outside 0 to the maximum count as none or full.
    const int damage = 100 - std::clamp(current, 0, maximum) * 100 / maximum;
    const rules::BuildingType* type = rules::findBuildingType(building.code());
    if (!type) return false;
    const bool halved = rules::hasUpgrade(building.side, rules::makeTypeCode("PMAS")) != 0;
    for (int r = 0; r < 4; ++r) {
        const int typeCost = type->cost[r];
        // Total damage costs half the type's price: at 250 of 1000 hit points damage is 75, so a
        // type cost of 300 gives 112.
        int normal = typeCost * damage / 200;
        // A resource the type doesn't use stays free; the others cost at least 5, before any
        // halving.
        if (typeCost != 0) normal = std::max(normal, kLeastCost);
        // Doubled before the halving, so the least cost of 5 ends as 2 normal and 5 fast, not 4.
        int fast = 2 * normal;
        if (halved) {
            normal /= 2;
            fast /= 2;
        }
        out.normalCost[r] = static_cast<int16_t>(std::clamp(normal, -32768, 32767));
        out.fastCost[r] = static_cast<int16_t>(std::clamp(fast, -32768, 32767));
    }
    out.normalTime = kNormalSeconds;
    out.fastTime = kFastSeconds;
    return true;
}

bool repairCosts(const world::Building* building, RepairPrices& out) {
    return building && repairPricesAt(*building, building->hitPoints(), out);
}

RepairCommand makeRepairCommand(const world::Building& building, int side, bool fast) {
    RepairPrices prices;
    repairCosts(&building, prices);
    RepairCommand c;
    c.buildingId = building.id;
    c.side = static_cast<int16_t>(side);
    c.fast = fast ? 1 : 0;
    // Never negative; a full building yields 0, which repairCommandValid rejects.
    c.hitPoints = static_cast<int16_t>(std::max(0, building.maxHitPoints(1) - building.hitPoints()));
    c.duration = fast ? prices.fastTime : prices.normalTime;
    std::copy_n(fast ? prices.fastCost : prices.normalCost, 4, c.costs);
    return c;
}

bool repairCommandValid(const world::Building& building, const RepairCommand& c) {
    if (c.fast != 0 && c.fast != 1) return false;
    const int maximum = building.maxHitPoints(1);
    if (maximum <= 0 || c.hitPoints <= 0) return false;
    if (building.hitPoints() + c.hitPoints > maximum) return false;
    RepairPrices prices;
    // Prices from the hit points implied by the command, not the present ones: restoring 400 of
    // 1000 is priced at 600, even if the building has since dropped to 550.
    repairPricesAt(building, maximum - c.hitPoints, prices);
    const int16_t* cost = c.fast ? prices.fastCost : prices.normalCost;
    if (c.duration != (c.fast ? prices.fastTime : prices.normalTime)) return false;
    return std::equal(cost, cost + 4, c.costs);
}

}  // namespace net
