// The planner's work of each turn that looks at the world: the option refreshes, the keeps, the
// tower site and the production decisions.
#include <algorithm>
#include <cstdlib>

#include "ai/ai_settings.h"
#include "ai/production_planner.h"
#include "core/revision.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/costs.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "world/building.h"
#include "world/figures/figure_base.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ai {

using rules::makeTypeCode;
using rules::typeCodeLetter;

namespace {

// All bits set, so it differs from the 0 that objectCode gives for an object without a figure. A
// producer equal to it means that no producing building has to be available.
constexpr TypeCode kNoCode = static_cast<TypeCode>(-1);

char letter(TypeCode code, int position) { return typeCodeLetter(code, position); }
bool isResearchCode(TypeCode code) { return letter(code, 0) == 'P' || letter(code, 0) == 'R'; }
bool isTowerCode(TypeCode code) { return letter(code, 0) == 'B' && letter(code, 1) == 'W' && letter(code, 2) == 'T'; }

TypeCode objectCode(const world::GameObject& object) { return object.figure ? object.figure->code : 0; }
bool alive(const world::GameObject& object) { return object.lifeState != world::kLifeDead; }

// Calls visit for each object of a side in the current world.
template <typename Visit>
void forEachObjectOf(int side, Visit visit) {
    // The next link is read after visit returns, so a visitor must not unlink or free the object
    // it is given. Without a registry nothing is visited and the callers' counts stay at zero.
    world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    for (world::GameObject* object = registry->sideList(side); object; object = object->sideNext) visit(*object);
}

// The code's requirement record exists and its required codes for the race are available.
bool requirementsMet(TypeCode code, int side, int race) {
    // A code without a record is never met, and the race is checked because it indexes the
    // record's 20 rows.
    const rules::TypeRequirements* record = rules::findPlayerTypeRecord(code);
    if (!record || race < 0 || race >= 20) return false;
    // A row ends at its first 0 or when it is full, so a row that starts with 0 asks for nothing
    // and passes.
    for (TypeCode required : record->required[race]) {
        if (required == 0) break;
        if (!rules::isTypeAvailable(side, required)) return false;
    }
    return true;
}

}  // namespace

// When the price lookup fails the record is reset, so the caller gets zeros and not a half-filled
// record.
void typeCostFor(TypeCode code, int side, int16_t out[kResourceKinds]) {
    rules::CostRecord record;
    rules::CostQuery query;
    query.code = code;
    query.player = static_cast<int16_t>(side);
    query.record = &record;
    if (!rules::typeCost(query)) record = rules::CostRecord{};
    std::copy(record.costs, record.costs + kResourceKinds, out);
}

// A code with level digit 1 or more is raised from the level before it, which must stand directly
// before it in the option table. Because refreshBuildingOptions also counts higher levels under
// the lower ones, the buildings already raised or being raised are subtracted: 3 counted at the
// previous level, 1 owned and 1 under way here leave 1 that can still be upgraded.
bool ProductionPlanner::canUpgrade(int position) const {
    if (position < 0 || position >= kMaxBuildingOptions || position >= buildingOptionLimit()) return false;
    const int digit = levelDigit(buildingOptions[position].code);
    if (digit < 1) return true;
    if (position == 0) return false;
    const BuildingOption& previous = buildingOptions[position - 1];
    const BuildingOption& option = buildingOptions[position];
    return previous.owned - option.underWay - option.owned > 0;
}

// Counts the side's living units by option in a local array first, then rewrites each option, so
// an option whose last unit died drops to 0. Units inside another object are left out of the
// count.
void ProductionPlanner::refreshUnitOptions() {
    int16_t owned[kMaxUnitOptions] = {};
    forEachObjectOf(side_, [&](const world::GameObject& object) {
        if (object.kind != world::kUnit || !alive(object) || object.inside) return;
        const int u = unitOptionIndex(objectCode(object));
        if (u >= 0) ++owned[u];
    });
    for (int u = 0; u < unitOptionCount; ++u) {
        UnitOption& option = unitOptions[u];
        option.owned = owned[u];
        // Codes with T as second and X as fourth letter can be enabled only until onceOnlyBuilt is
        // set.
        const bool onceOnly = letter(option.code, 1) == 'T' && letter(option.code, 3) == 'X';
        const TypeCode producer = producingBuilding(option.code);
        const bool enabled = !(onceOnly && onceOnlyBuilt) && requirementsMet(option.code, side_, race()) &&
                             (producer == kNoCode || rules::isTypeAvailable(side_, producer));
        option.enabled = enabled ? 1 : 0;
        // An interval of -1 means no pace; the chain planner skips steps that have such a member.
        if (!enabled) option.interval = -1;
    }
}

// Researchable does not exclude what is already researched, so users of these options have to test
// both flags.
void ProductionPlanner::refreshResearchOptions() {
    for (int r = 0; r < researchOptionCount; ++r) {
        ResearchOption& option = researchOptions[r];
        option.researched = rules::isTypeAvailable(side_, option.code) ? 1 : 0;
        const TypeCode producer = producingBuilding(option.code);
        option.researchable =
            requirementsMet(option.code, side_, race()) && (producer == kNoCode || rules::isTypeAvailable(side_, producer)) ? 1 : 0;
    }
}

// Recounts finished, living buildings and then derives availability. The counts must be stored
// before canUpgrade runs, since it compares the owned numbers of neighbouring options.
void ProductionPlanner::refreshBuildingOptions() {
    int16_t owned[kMaxBuildingOptions] = {};
    forEachObjectOf(side_, [&](const world::GameObject& object) {
        if (object.kind != world::kBuilding || !alive(object)) return;
        if (static_cast<const world::Building&>(object).underConstruction) return;
        const TypeCode code = objectCode(object);
        const int b = buildingOptionIndex(code);
        if (b < 0) return;
        ++owned[b];
        // A higher level also counts for the lower levels of its family before it.
        const int digit = levelDigit(code);
        // The mask drops the top byte, so codes that agree in the three low bytes are one family.
        // A building with level digit 2 is counted at its own option and again at the options with
        // digits 1 and 0, provided they stand earlier in the table.
        for (int lower = 0; lower < b && digit > 0; ++lower) {
            const TypeCode other = buildingOptions[lower].code;
            if ((other & 0xFFFFFFu) == (code & 0xFFFFFFu) && levelDigit(other) >= 0 && levelDigit(other) < digit) ++owned[lower];
        }
    });
    for (int b = 0; b < buildingOptionCount; ++b) buildingOptions[b].owned = owned[b];
    for (int b = 0; b < buildingOptionCount; ++b)
        buildingOptions[b].available = requirementsMet(buildingOptions[b].code, side_, race()) && canUpgrade(b) ? 1 : 0;
}

void ProductionPlanner::countKeeps() {
    keepPositionCount = 0;
    forEachObjectOf(side_, [&](const world::GameObject& object) {
        // Keeps beyond kMaxKeepPositions are ignored; which ones are stored depends on the order
        // of the side's list.
        if (keepPositionCount >= kMaxKeepPositions || !object.figure) return;
        const TypeCode code = objectCode(object);
        // Code 0 is refused before the search, so a zero entry in keepCodes can never match.
        if (code == 0 || std::find(std::begin(keepCodes), std::end(keepCodes), code) == std::end(keepCodes)) return;
        keepPositions[keepPositionCount++] = {object.figure->tileX, object.figure->tileY};
    });
}

// Picks the building most in need of a tower. It first stops if the side's tower allowance is used
// up, then scores each of the side's other buildings by its value and by the towers already near
// it, and keeps the tile of the best one.
void ProductionPlanner::chooseTowerSite() {
    static constexpr int kLimits[7] = {3, 7, 13, 20, 30, 45, 60};
    const int level = difficulty();
    // Levels 1 to 7 index the table, so level 3 allows 13 towers and level 7 allows 60. Level 7 of
    // the earlier revision and any level outside the range use 13.
    const int limit = level >= 1 && level <= 7 && !(level == 7 && core::revision().id == core::RevisionId::Earlier) ? kLimits[level - 1] : 13;
    // The towers of the side and its allies; the side's own and the planned ones count.
    TowerPositions towers;
    int own = 0;
    for (int s = 0; s < game::kSideCount; ++s) {
        if (!game::playerHeader(s).active || !game::sidesAllied(side_, s)) continue;
        forEachObjectOf(s, [&](const world::GameObject& object) {
            if (object.kind != world::kBuilding || !object.figure || !isTowerCode(objectCode(object))) return;
            // Allied towers are noted because they cover buildings too, but they do not use up
            // this side's allowance.
            towers.note({object.figure->tileX, object.figure->tileY});
            if (s == side_) ++own;
        });
    }
    if (own >= limit) {
        // The site is reset rather than left alone, because decideTowers keeps wishing for a tower
        // while the site's x is not -1.
        towerSite = TilePos{};
        return;
    }
    for (const TilePos& planned : plannedTowers) {
        if (planned.x == -1) continue;
        towers.note(planned);
        // Planned towers count as if they stood: with a limit of 3, one own tower and two planned
        // ones already reach it.
        if (++own >= limit) {
            towerSite = TilePos{};
            return;
        }
    }
    const AiSettings* s = settings();
    // Without settings nothing can be weighed, and the previous site stays in force.
    if (!s) return;
    int best = 0;
    TilePos bestTile;
    forEachObjectOf(side_, [&](const world::GameObject& object) {
        if (object.kind != world::kBuilding || !object.figure) return;
        const TypeCode code = objectCode(object);
        if (isTowerCode(code)) return;
        const auto& building = static_cast<const world::Building&>(object);
        // -1 marks a building for which the settings list no value; only then do the role weights
        // below decide.
        int value = -1;
        if (s->fileMarker() != -1)
            for (int i = 0; i < s->buildingValueCount(); ++i)
                if (s->buildingValueCode(i) == code) {
                    value = s->buildingValue(i) * 5;
                    break;
                }
        if (value < 0) {
            value = 0;
            if (building.typeIndex >= 0 && building.typeIndex < kBuildingRoleCount) {
                const BuildingTypeRole& role = buildingRoles[building.typeIndex];
                // The strongest role counts, not the sum of the roles. Starting from 0 keeps the
                // value from going negative, and a type index outside the role table leaves it at
                // 0.
                value = std::max({value, role.keepLevel * s->keepGuardWeight(), role.resource * s->resourceGuardWeight(),
                                  role.producesUnits * s->producerGuardWeight(), role.producesOther * s->otherGuardWeight()});
            }
        }
        const rules::BuildingType* type = building.type();
        const int x = object.figure->tileX;
        const int y = object.figure->tileY + (type ? type->footprint.width / 2 : 0);
        // With no tower noted the distance stays 1000, which later gives the full bonus of 1000 >>
        // 2 = 250.
        int nearest = 1000, close = 0;
        for (int i = 0; i < towers.stored; ++i) {
            // The distance is the larger of the two axis differences, so "close" means a square of
            // 11 tiles to each side.
            const int d = std::max(std::abs(towers.tiles[i].x - x), std::abs(towers.tiles[i].y - y));
            nearest = std::min(nearest, d);
            if (d <= 11) ++close;
        }
        // Each 64 points of value justify one nearby tower. A value of 320 gives g = 5; with 2
        // towers close and the nearest 8 tiles away the share is 4 * (300 / 6) = 200 and the score
        // 202. Once close reaches g, or the value is below 64, the score is 0.
        const int g = value >> 6;
        int score = 0;
        if (g > 0) {
            const int share = 4 * ((g - close) * 100 / (g + 1));
            if (share > 0) score = share + (nearest >> 2);
        }
        // Only a strictly higher score replaces the best, so the first building in the list wins a
        // tie and a score of 0 never yields a site.
        if (score > best) {
            best = score;
            bestTile = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        }
    });
    towerSite = bestTile;
}

// ---------------------------------------------------------------------------------------------
// Deciding production.

void ProductionPlanner::decideProduction() {
    // The steps below only edit the wish list; replan runs once at the end, when wishesChanged is
    // set, and the flag is cleared after it. Without settings, stale wishes are still removed but
    // no new ones are added.
    const AiSettings* s = settings();
    int16_t cost[kResourceKinds];
    // 1. Workers.
    while (s && workerPosition >= 0) {
        // The loop is just a block that can be left early: every path through it ends in a break,
        // so it runs at most once.
        UnitOption& worker = unitOptions[workerPosition];
        if (!worker.enabled) {
            removeWish(worker.code);
            break;
        }
        const int count = worker.owned + worker.ordered;
        // Open places are the gatherers still missing at the resources plus what is missing to a
        // base of 4 workers. With 6 workers and 15 unfilled places this is 4 - 6 + 15 = 13.
        int free = 4 - count;
        for (int k = 0; k < kResourceKinds; ++k) free += capacity[k] - workers[k];
        int priority = -1;
        if (worker.code == makeTypeCode("AEBX")) {
            // This worker ignores open places. Beyond 4 it is wished for only while the merged
            // unit is enabled, and then at full priority, since four are used up by each merge.
            free = 0;
            const int merged = unitOptionIndex(makeTypeCode("AEAX"));
            if (merged >= 0 && unitOptions[merged].enabled) {
                priority = 100;
                // Only owned workers count for the merge; ordered ones do not exist yet.
                if (worker.owned >= 4 && mergeFourUnits) mergeFourUnits();
            }
        }
        if (priority < 0) {
            // Fewer than 4 workers are urgent. Above that the priority grows with the open places:
            // 13 give 13 / 4 + 50 = 53, and 200 or more reach the top of 100.
            if (count < 4) priority = 100;
            else if (free > 0) priority = std::min(100, free / 4 + 50);
        }
        if (priority < 0) {
            removeWish(worker.code);
            break;
        }
        if (hasWish(worker.code)) {
            setWishPriority(worker.code, priority, false);
        } else {
            typeCostFor(worker.code, side_, cost);
            addWish(worker.code, priority, cost, kWishWorkers);
        }
        break;
    }
    // 2. Units.
    for (int u = 0; u < unitOptionCount; ++u) {
        const UnitOption& option = unitOptions[u];
        if (!option.inUse) continue;
        if (!option.enabled) {
            removeWish(option.code);
        } else if (hasWish(option.code)) {
            // The difference is taken in 64 bits and held at 0 or more, so an order time later
            // than turnTime gives no negative bonus. The bonus gains one point per 1024 units
            // waited: 10240 waited with a bonus weight of 5 gives 15. A worker wish from step 1
            // gets it too if its option is in use.
            const int64_t waited = std::max<int64_t>(0, int64_t{turnTime} - option.lastOrder);
            // This replaces the starting bonus that a new wish received, so the extra 100 below
            // lasts only until the next decision.
            setWishBonus(option.code, static_cast<int>((waited >> 10) + option.bonusWeight));
        } else if (u != workerPosition && (option.weight > 0 || (option.weight == 0 && option.bonusWeight > 0))) {
            typeCostFor(option.code, side_, cost);
            addWish(option.code, option.weight, cost, kWishUnits);
            setWishBonus(option.code, option.bonusWeight + 100);
        }
    }
    // 3. Research.
    for (int r = 0; r < researchOptionCount; ++r) {
        const ResearchOption& option = researchOptions[r];
        const ProductionWish* wish = findWish(option.code);
        // Only wishes carrying the research category are dropped here; the same code wished for as
        // a need is handled by decideNeeds.
        if (wish && (wish->category & kWishResearch) && !(option.researchable && !option.researched)) removeWish(option.code);
    }
    if (s) {
        for (int r = 0; r < researchOptionCount; ++r) {
            const ResearchOption& option = researchOptions[r];
            if (!option.inUse || !option.researchable || option.researched || option.underWay) continue;
            typeCostFor(option.code, side_, cost);
            addWishOnce(option.code, option.weight, cost, kWishResearch);
            // Stops at the first open research in table order, so a call adds at most one wish of
            // this category.
            break;
        }
    }
    decideBuildings(s != nullptr);
    decideTowers(s != nullptr);
    decideNeeds(s != nullptr, false);
    decideNeeds(s != nullptr, true);
    if (wishesChanged) {
        replan();
        wishesChanged = 0;
    }
}

// Wishes for more copies of a building the side already has; the first copy comes from decideNeeds
// instead. Nothing changes while the category is active.
void ProductionPlanner::decideBuildings(bool withSettings) {
    if (wishCategoryActive(kWishBuildings)) return;
    if (const TypeCode current = wishOfCategory(kWishBuildings)) {
        const int b = buildingOptionIndex(current);
        if (b < 0 || !buildingOptions[b].available) removeWish(current);
    }
    int best = -1;
    int64_t bestValue = 0;
    int bestDeficit = 0;
    for (int b = 0; b < buildingOptionCount; ++b) {
        const BuildingOption& option = buildingOptions[b];
        const int have = option.owned + option.underWay;
        // Having at least one and still lacking some means wanted is at least 2 past these checks,
        // so the division below cannot be by zero.
        if (option.wanted == -1 || !option.available || have <= 0 || !option.constructible || !canUpgrade(b)) continue;
        const int deficit = option.wanted - have;
        if (deficit <= 0) continue;
        const int digit = levelDigit(option.code);
        // The filled share in 128ths, made heavier by the level; the lowest value wins. One of 4
        // wanted at digit 0 gives 32, while 2 of 4 at digit 1 give 2 * 64 = 128, so the first is
        // built. Equal values go to the larger deficit.
        const int64_t value = int64_t{digit >= 0 ? digit + 1 : 1} * (int64_t{have} * 128 / option.wanted);
        if (best < 0 || value < bestValue || (value == bestValue && deficit > bestDeficit)) {
            best = b;
            bestValue = value;
            bestDeficit = deficit;
        }
    }
    if (best < 0 || !withSettings) return;
    const TypeCode code = buildingOptions[best].code;
    int16_t cost[kResourceKinds];
    typeCostFor(code, side_, cost);
    addWishOnce(code, 90, cost, kWishBuildings);
    if (levelDigit(code) >= 1) setWishBonus(code, 90);
}

void ProductionPlanner::decideTowers(bool withSettings) {
    if (const TypeCode current = wishOfCategory(kWishTowers)) {
        const int b = buildingOptionIndex(current);
        if (b < 0 || !buildingOptions[b].available) removeWish(current);
    }
    int basics = 0;
    int defences[kMaxBuildingOptions];
    int defenceCount = 0;
    for (int b = 0; b < buildingOptionCount; ++b) {
        const BuildingOption& option = buildingOptions[b];
        // A building already raised to a higher level also adds to the owned count of its lower
        // levels, so it can add more than one to basics.
        const char role = letter(option.code, 1);
        if (option.constructible && role != 'W' && role != 'R') basics += option.owned;
        if (role == 'W') defences[defenceCount++] = b;
    }
    if (basics > 2 && defenceCount > 0) {
        // The roll starts at 1, hence the subtraction. There is one roll per call: if the picked
        // defence is not available, the code falls through and the current tower wish is removed.
        const int pick = defences[world::unitServices().localRoll(1, defenceCount) - 1];
        const BuildingOption& option = buildingOptions[pick];
        if (option.available && withSettings && towerSite.x != -1) {
            int16_t cost[kResourceKinds];
            typeCostFor(option.code, side_, cost);
            addWishOnce(option.code, 90, cost, kWishTowers);
            return;
        }
    }
    if (const TypeCode current = wishOfCategory(kWishTowers)) removeWish(current);
}

// Finds the first unit or research in the production order that is blocked by something missing,
// and wishes for the best thing that would unblock it. Only that first blocked entry is served in
// a call. An active wish of the category ends the call early and leaves wantedUnit as it was.
void ProductionPlanner::decideNeeds(bool withSettings, bool forResearch) {
    const uint16_t category = forResearch ? kWishResearchNeeds : kWishUnitNeeds;
    if (wishCategoryActive(category)) return;
    if (const TypeCode current = wishOfCategory(category)) {
        // A wish stays only while it can still be carried out and is still missing; a code that is
        // neither building nor research is dropped.
        bool keep = false;
        if (letter(current, 0) == 'B') {
            const int b = buildingOptionIndex(current);
            keep = b >= 0 && buildingOptions[b].available && buildingOptions[b].owned == 0;
        } else if (isResearchCode(current)) {
            const int r = researchOptionIndex(current);
            keep = r >= 0 && researchOptions[r].researchable && !researchOptions[r].researched;
        }
        if (!keep) removeWish(current);
    }
    const TypeCode workerProducer = workerPosition >= 0 ? producingBuilding(workerCode) : kNoCode;
    const int16_t* order = forResearch ? researchOrder : unitProductionOrder;
    const int orderSize = forResearch ? kMaxResearchOptions : kMaxUnitOptions;
    for (int n = 0; n < orderSize && order[n] >= 0; ++n) {
        const int index = order[n];
        bool blocked = false;
        int winner = -1;  // building option, or kMaxBuildingOptions + research option
        int winnerScore = 0;
        for (int b = 0; b < buildingOptionCount; ++b) {
            const BuildingOption& option = buildingOptions[b];
            const bool needed = forResearch ? option.neededByResearch[index] : option.neededByUnit[index];
            // A needed building that is already under way does not block, so the search moves on
            // to later entries instead of waiting for it.
            if (!needed || option.owned > 0 || option.underWay > 0 || !option.constructible) continue;
            blocked = true;
            // A building that cannot be started yet still marks the entry as blocked, but it
            // cannot win.
            if (!option.available) continue;
            int score = 0;
            // For research the wanted number adds to the score: 3 wanted give 48 + 100 = 148, and
            // the workers' producer with 1 wanted gives 186. The -1 of an unset number is held at
            // 0.
            if (forResearch) score = std::max<int>(0, option.wanted) * 16 + (option.code == workerProducer ? 170 : 100);
            else score = option.code == workerProducer ? 220 : 150;
            if (winner < 0 || score > winnerScore) {
                winner = b;
                winnerScore = score;
            }
        }
        if (!forResearch) {
            for (int r = 0; r < researchOptionCount; ++r) {
                const ResearchOption& option = researchOptions[r];
                if (!option.neededByUnit[index] || option.researched || option.underWay) continue;
                blocked = true;
                // 140 is below the 150 of any building in the unit case, so research wins only
                // when no building can be started, and then the first one found is kept.
                if (option.researchable && (winner < 0 || winnerScore < 140)) {
                    winner = kMaxBuildingOptions + r;
                    winnerScore = 140;
                }
            }
        }
        if (!withSettings) return;
        if (!blocked) continue;
        if (!forResearch) wantedUnit = static_cast<int16_t>(index);
        // Blocked with nothing to start: the call ends without a wish, and wantedUnit still names
        // the blocked unit.
        if (winner < 0) return;
        const bool research = winner >= kMaxBuildingOptions;
        const TypeCode code = research ? researchOptions[winner - kMaxBuildingOptions].code : buildingOptions[winner].code;
        int16_t cost[kResourceKinds];
        typeCostFor(code, side_, cost);
        addWishOnce(code, forResearch ? 80 : 100, cost, category);
        if (research || levelDigit(code) >= 1) setWishBonus(code, 100);
        return;
    }
    // Reached when no entry of the order is blocked, so no unit is waiting for a building or
    // research.
    if (!forResearch) wantedUnit = -1;
}

}  // namespace ai
