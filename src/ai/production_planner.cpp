/*
 * Decides for one side what to produce and how often. The constructor fills option tables for
 * units, buildings and research from the race's dependency rows and links them to what they need;
 * weights from the settings then give the production orders. Wishes sit in a fixed pool, chained
 * by index, and replan() turns them into resource needs and a waiting interval per option.
 * paceAllows() holds that interval against the time of the last order, and stampProduced() records
 * a new order. computeBuildingTargets() derives the wanted number of each building from the
 * weights of the units it makes.
 */
#include "ai/production_planner.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "ai/ai_settings.h"
#include "core/revision.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "rules/building_config.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "world/unit_services.h"

namespace ai {

using rules::makeTypeCode;
using rules::typeCodeLetter;

namespace {

// Fills the unused entries of the planner's own code tables. Rows read from the rules end with 0
// instead, so the two marks must not be mixed up.
constexpr TypeCode kNoCode = static_cast<TypeCode>(-1);

bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

char letter(TypeCode code, int position) { return typeCodeLetter(code, position); }
bool isResearchCode(TypeCode code) { return letter(code, 0) == 'P' || letter(code, 0) == 'R'; }
bool isTowerCode(TypeCode code) { return letter(code, 0) == 'B' && letter(code, 1) == 'W' && letter(code, 2) == 'T'; }
// Same family: the first three letters equal and both end in a digit.
bool sameFamily(TypeCode a, TypeCode b) {
    // The fourth character of a code sits in the top byte, so the mask compares the first three:
    // BKE0 and BKE2 are one family, BKE0 and BKW0 are not.
    return (a & 0xFFFFFFu) == (b & 0xFFFFFFu) && levelDigit(a) >= 0 && levelDigit(b) >= 0;
}
// Swaps only the fourth character: BKE0 with digit 2 becomes BKE2. The digit has to be 0-9, or the
// result no longer reads as a level.
TypeCode withDigit(TypeCode code, int digit) {
    return (code & 0xFFFFFFu) | (static_cast<TypeCode>('0' + digit) << 24);
}

// The per-difficulty value of a table of difficulties 1-7; difficulty 7 takes the value of
// other difficulties in the earlier revision.
int byDifficulty(int difficulty, const int (&table)[7], int other) {
    if (difficulty == 7 && earlierRevision()) return other;
    // Difficulty 3 reads table[2]; a value outside 1-7, such as 0, takes `other` as well.
    return difficulty >= 1 && difficulty <= 7 ? table[difficulty - 1] : other;
}

// A very long wait stays at the largest value instead of wrapping to a negative one, where -1 has
// a meaning of its own in paceAllows().
int32_t clampInterval(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// These limits bound the filling of the tables and also the loops that set the weights, so the
// arrays must hold the larger number of the two revisions.
int unitOptionLimit() { return earlierRevision() ? 40 : 36; }
int buildingOptionLimit() { return earlierRevision() ? 30 : 36; }
int researchOptionLimit() { return earlierRevision() ? 40 : 46; }

int levelDigit(TypeCode code) {
    const char c = letter(code, 3);
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The empty marks go in before fillOptionTables(), which overwrites only the entries it has a code
// for. The personality roll of 1-100 is drawn once here and later sets how many default weights
// computeProductionOrder() may vary.
ProductionPlanner::ProductionPlanner(int side, AiSettingsStore* store) : side_(side), store_(store) {
    personalityRoll = static_cast<int16_t>(world::unitServices().localRoll(1, 100));
    std::fill(std::begin(keepCodes), std::end(keepCodes), kNoCode);
    for (auto& tier : constructionCodes) std::fill(std::begin(tier), std::end(tier), kNoCode);
    std::fill(std::begin(unitNeedOrder), std::end(unitNeedOrder), int16_t{-1});
    std::fill(std::begin(unitProductionOrder), std::end(unitProductionOrder), int16_t{-1});
    std::fill(std::begin(researchOrder), std::end(researchOrder), int16_t{-1});
    fillOptionTables();
    wishesChanged = 1;
    wantedUnit = -1;
    onceOnlyBuilt = 0;
}

ProductionPlanner::~ProductionPlanner() = default;

int ProductionPlanner::race() const { return game::playerHeader(side_).race; }
int ProductionPlanner::difficulty() const { return game::playerHeader(side_).aiLevel; }

// Null without a store; the callers then leave weights and orders as they stand.
const AiSettings* ProductionPlanner::settings() {
    if (!store_) return nullptr;
    return store_->getAiSettings(side_, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Filling the tables.

void ProductionPlanner::fillOptionTables() {
    const int raceIndex = race();
    // Construction lists.
    const int cap = rules::buildLevelLimit();
    for (int tier = 0; tier < kConstructionTiers; ++tier) {
        // Codes that are not allowed are skipped and the later ones move up: of three slots with
        // the second refused, the list holds the first, the third and then the end mark.
        int count = 0;
        for (int slot = 0; slot < kConstructionCodes; ++slot) {
            const TypeCode code = rules::constructionSlotCode(raceIndex, tier, slot);
            if (code == 0) break;
            if (rules::productionAllowed(side_, code, cap, rules::constructionSlotLevel(raceIndex, tier, slot)))
                constructionCodes[tier][count++] = code;
        }
        // When every slot passes, `count` equals kConstructionCodes, so a tier's row needs room
        // for one entry more than that.
        constructionCodes[tier][count] = kNoCode;
    }
    // The three option tables from the race's dependency rows; rows past a table's size are left
    // out.
    const int rows = rules::dependencyCount();
    for (int i = 0; i < rows; ++i) {
        if (rules::dependencySide(i) != raceIndex) continue;
        const TypeCode code = rules::dependencyCode(i);
        const char first = letter(code, 0);
        if (first == 'B') {
            // Of the codes starting with BW only the towers, BWT, become options.
            if (letter(code, 1) == 'W' && letter(code, 2) != 'T') continue;
            // Goes on instead of leaving the loop, as later rows may still hold units and
            // research.
            if (buildingOptionCount >= buildingOptionLimit()) continue;
            const int index = buildingOptionCount++;
            BuildingOption& option = buildingOptions[index];
            option = BuildingOption{};
            option.code = code;
            // `position` is the row in the dependency table, not the index in this table; the
            // neededBy and producesUnit flags use the option index.
            option.position = static_cast<int16_t>(i);
            option.inUse = 1;
            const int digit = levelDigit(code);
            // A level of 1 or more counts as constructible by itself. Level 0 and codes without a
            // digit have to stand in one of the construction lists, which is why those are filled
            // first.
            option.constructible = digit >= 1 ? 1 : 0;
            for (const auto& tier : constructionCodes)
                for (TypeCode c : tier)
                    if (c == code) option.constructible = 1;
            // Keeps are filed by level, and keepPosition remembers the option index of the level 0
            // keep.
            if (letter(code, 1) == 'K' && digit >= 0 && digit < kKeepLevels) {
                keepCodes[digit] = code;
                if (digit == 0) keepPosition = static_cast<int16_t>(index);
            }
        } else if (first == 'A') {
            if (letter(code, 1) == 'C' || unitOptionCount >= unitOptionLimit()) continue;
            const int index = unitOptionCount++;
            UnitOption& option = unitOptions[index];
            option = UnitOption{};
            option.code = code;
            option.position = static_cast<int16_t>(i);
            option.inUse = 1;
            if (const rules::ArmyType* type = rules::findUnitType(code)) {
                // The worker is found by its record, not by its code: an innate effect of kind 50
                // with positive strength, hit points and damage within the revision's limits, and
                // move layer 0. When several units pass, the last one in the table is taken.
                bool builds = false;
                for (const rules::EffectRecord& entry : type->innate)
                    if (entry.kind == 50 && entry.strength > 0) builds = true;
                const int hitLimit = earlierRevision() ? 80 : 100, damageLimit = earlierRevision() ? 20 : 30;
                if (builds && type->baseStats[rules::kHitPoints] <= hitLimit && type->attackValues.damage <= damageLimit &&
                    type->moveLayer == 0) {
                    workerPosition = static_cast<int16_t>(index);
                    workerCode = code;
                }
            }
        } else if (isResearchCode(code)) {
            if (researchOptionCount >= researchOptionLimit()) continue;
            ResearchOption& option = researchOptions[researchOptionCount];
            option = ResearchOption{};
            option.code = code;
            option.position = static_cast<int16_t>(i);
            option.inUse = 1;
            ++researchOptionCount;
        }
    }
    // Has to follow the filling of all three tables: the links are found by looking codes up in
    // them, and a code not yet entered would get no flag.
    linkRequirements();
    // Building roles.
    const rules::TypeTables& tables = rules::typeTables();
    // The role table has a fixed size: types past it get no role, and entries past the last type
    // are reset to the default.
    const int types = std::min<int>(tables.buildingCount, kBuildingRoleCount);
    for (int t = 0; t < kBuildingRoleCount; ++t) {
        BuildingTypeRole& role = buildingRoles[t];
        role = BuildingTypeRole{};
        if (t >= types) continue;
        const TypeCode code = tables.buildings[t].code;
        const int digit = levelDigit(code);
        // A level 0 keep gives 2 and a level 1 keep 3; a keep code without a digit counts as level
        // 0.
        if (letter(code, 1) == 'K') role.keepLevel = static_cast<uint8_t>(std::max(0, digit) + 2);
        for (int slot = 0; slot < rules::kSlotsPerRow; ++slot) {
            // Looks at this race's production slots only, so the same building type may have other
            // roles for another side.
            const TypeCode made = rules::productionSlotCode(raceIndex, code, slot);
            if (made == 0) continue;
            if (letter(made, 0) == 'A') role.producesUnits = 3;
            else role.producesOther = 3;
        }
        if (isTowerCode(code)) role.tower = 3;
        // An R building gives its level plus 1, so level 0 gives 1 and level 3 gives 4; a T
        // building always gives 5.
        if (letter(code, 1) == 'R') role.resource = static_cast<uint8_t>(std::max(0, digit) + 1);
        else if (letter(code, 1) == 'T') role.resource = 5;
    }
}

// AUIX of race 2 has its producer set here instead of taken from the rules. kNoCode means that no
// building makes the code, and linkRequirements() then turns to its table of predecessors.
TypeCode ProductionPlanner::producingBuilding(TypeCode code) const {
    if (race() == 2 && code == makeTypeCode("AUIX")) return makeTypeCode("BAGY");
    const TypeCode found = rules::producerOf(race(), code);
    return found ? found : kNoCode;
}

// Returns -1 for a code the table left out, for instance because its limit was reached; callers
// must test this before they use it as an index.
int ProductionPlanner::unitOptionIndex(TypeCode code) const {
    for (int i = 0; i < unitOptionCount; ++i)
        if (unitOptions[i].inUse && unitOptions[i].code == code) return i;
    return -1;
}
int ProductionPlanner::buildingOptionIndex(TypeCode code) const {
    for (int i = 0; i < buildingOptionCount; ++i)
        if (buildingOptions[i].inUse && buildingOptions[i].code == code) return i;
    return -1;
}
int ProductionPlanner::researchOptionIndex(TypeCode code) const {
    for (int i = 0; i < researchOptionCount; ++i)
        if (researchOptions[i].inUse && researchOptions[i].code == code) return i;
    return -1;
}

// Visits the types that the code requires for this race, in the record's order, up to the first 0.
// An unknown code or a race outside the record's 20 rows visits nothing.
void ProductionPlanner::forEachRequirement(TypeCode code, const std::function<void(TypeCode)>& visit) const {
    const rules::TypeRequirements* record = rules::findPlayerTypeRecord(code);
    const int raceIndex = race();
    if (!record || raceIndex < 0 || raceIndex >= 20) return;
    for (TypeCode required : record->required[raceIndex]) {
        if (required == 0) break;
        visit(required);
    }
}

// Marks the building and its higher levels as makers of the unit: from BKE0 it goes on to BKE1 and
// BKE2 as long as the table has them. A missing level ends the walk, a code without a digit marks
// itself alone, and level 9 has no successor.
void ProductionPlanner::markFamilyProduces(TypeCode building, int unit) {
    int index = buildingOptionIndex(building);
    TypeCode code = building;
    while (index >= 0) {
        buildingOptions[index].producesUnit[unit] = 1;
        const int digit = levelDigit(code);
        if (digit < 0 || digit >= 9) break;
        code = withDigit(code, digit + 1);
        index = buildingOptionIndex(code);
    }
}

// Walks everything a unit or research depends on and sets the flag of option `index` on each
// building and research met. `forUnit` chooses between the unit and the research flags. The walk
// follows producers and requirements by calling itself, with `visited` shared by all the calls of
// one walk.
void ProductionPlanner::markNeeds(TypeCode code, int index, bool forUnit, std::vector<TypeCode>& visited) {
    // A code's needs are the same each time it is met: each is walked once, which also ends
    // requirements that run in a circle.
    if (code == 0 || code == kNoCode || std::find(visited.begin(), visited.end(), code) != visited.end()) return;
    // Entered before the needs are followed; entered after them, two codes that require each other
    // would call one another without end.
    visited.push_back(code);
    auto flagBuilding = [&](int b) {
        // A building that has no option is passed over here, but its requirements are still walked
        // by the caller.
        if (b < 0) return;
        if (forUnit) buildingOptions[b].neededByUnit[index] = 1;
        else buildingOptions[b].neededByResearch[index] = 1;
    };
    auto markRequirements = [&](TypeCode of) {
        forEachRequirement(of, [&](TypeCode required) { markNeeds(required, index, forUnit, visited); });
    };
    const char first = letter(code, 0);
    if (first == 'A') {
        // When BAGR is among the options it counts as a maker of AUIX too, besides the building
        // producingBuilding() names.
        if (forUnit && code == makeTypeCode("AUIX")) {
            const TypeCode pen = makeTypeCode("BAGR");
            if (buildingOptionIndex(pen) >= 0) {
                markFamilyProduces(pen, index);
                flagBuilding(buildingOptionIndex(pen));
                markNeeds(pen, index, forUnit, visited);
            }
        }
        const TypeCode producer = producingBuilding(code);
        if (producer != kNoCode) markNeeds(producer, index, forUnit, visited);
        markRequirements(code);
    } else if (first == 'B') {
        const int digit = levelDigit(code);
        if (digit >= 0) {
            // A level is reached through those below it: a need for BKE2 flags BKE2, BKE1 and BKE0
            // and follows the requirements of all three.
            for (int level = digit; level >= 0; --level) {
                const TypeCode member = withDigit(code, level);
                flagBuilding(buildingOptionIndex(member));
                markRequirements(member);
            }
        } else {
            flagBuilding(buildingOptionIndex(code));
            markRequirements(code);
        }
    } else if (isResearchCode(code)) {
        const int r = researchOptionIndex(code);
        // A research without an option gets no flag, yet its requirements and its producer still
        // count as needs.
        if (r >= 0) {
            if (forUnit) researchOptions[r].neededByUnit[index] = 1;
            else researchOptions[r].neededByResearch[index] = 1;
        }
        markRequirements(code);
        const TypeCode producer = producingBuilding(code);
        if (producer != kNoCode) markNeeds(producer, index, forUnit, visited);
    }
}

void ProductionPlanner::linkRequirements() {
    struct Predecessors {
        const char* code;
        const char* marks[3];
        int race;  // -1: any race
    };
    // Stands in for units that no building makes: such a unit takes over the needs of the units
    // listed beside it. AADB of race 18, for example, carries the needs of ANSX and ANLX. Shorter
    // lists leave the remaining marks null.
    static constexpr Predecessors kChainPredecessors[] = {
        {"AUAX", {"AULX", "AUJX", "AUIX"}, -1}, {"AUJX", {"AUIX"}, -1},        {"AUKX", {"AUIX"}, -1},
        {"AULX", {"AUJX", "AUIX"}, -1},         {"AUMX", {"AUJX", "AUIX"}, -1}, {"AUXX", {"AUKX", "AUIX"}, -1},
        {"AADB", {"ANSX", "ANLX"}, 18},         {"AADR", {"ANFX", "ANLX"}, 18}, {"AADG", {"ANGX", "ANLX"}, 18},
        {"ANFX", {"ANLX"}, 18},                 {"ANGX", {"ANLX"}, 18},         {"ANSX", {"ANLX"}, 18},
    };
    std::vector<TypeCode> visited;
    for (int u = 0; u < unitOptionCount; ++u) {
        // Cleared for every option, as the flags belong to one index: needs already walked for the
        // previous unit must be walked again for this one.
        visited.clear();
        const TypeCode code = unitOptions[u].code;
        const TypeCode producer = producingBuilding(code);
        if (producer != kNoCode) {
            markFamilyProduces(producer, u);
            markNeeds(code, u, true, visited);
            // The predecessor table is read only for a unit without a producer.
            continue;
        }
        for (const Predecessors& chain : kChainPredecessors) {
            if (makeTypeCode(chain.code) != code || (chain.race >= 0 && chain.race != race())) continue;
            for (const char* mark : chain.marks)
                if (mark) markNeeds(makeTypeCode(mark), u, true, visited);
        }
    }
    for (int r = 0; r < researchOptionCount; ++r) {
        const TypeCode code = researchOptions[r].code;
        visited.clear();
        markNeeds(code, r, false, visited);
        const TypeCode producer = producingBuilding(code);
        if (producer != kNoCode) markNeeds(producer, r, false, visited);
    }
}

// ---------------------------------------------------------------------------------------------
// Weights and orders.

namespace {

// The weights of a table from the settings: a file's weight for an enabled entry and -1 for the
// others, or 50 for every entry with the built-in defaults.
template <typename Option, typename Enabled, typename Weight>
void setWeights(Option* table, int count, const AiSettings& s, Enabled enabled, Weight weight) {
    const bool fromFile = s.fileMarker() != -1;
    // The settings are matched by option index, so entry i of a file stands for the i-th option
    // filled from the dependency rows. A weight of -1 takes an entry out of the production order
    // and the building targets. The whole table up to its limit is written, not just the options
    // in use.
    for (int i = 0; i < count; ++i) table[i].weight = fromFile ? (enabled(i) ? weight(i) : int16_t{-1}) : int16_t{50};
}

}  // namespace

void ProductionPlanner::applyUnitWeights() {
    if (const AiSettings* s = settings())
        setWeights(unitOptions, unitOptionLimit(), *s, [s](int i) { return s->unitEnabled(i); }, [s](int i) { return s->unitWeight(i); });
}

void ProductionPlanner::applyResearchWeights() {
    if (const AiSettings* s = settings())
        setWeights(researchOptions, researchOptionLimit(), *s, [s](int i) { return s->researchEnabled(i); },
                   [s](int i) { return s->researchWeight(i); });
}

// Reads the weights for the last of its three orders, so the unit weights should be applied before
// it runs.
void ProductionPlanner::computeProductionOrder() {
    // Units by fewest missing needs, the worker first.
    int score[kMaxUnitOptions];
    // A score of -1 keeps a unit out of the need order and thereby out of the production order as
    // well.
    for (int u = 0; u < kMaxUnitOptions; ++u) {
        score[u] = -1;
        if (u >= unitOptionCount || !unitOptions[u].inUse) continue;
        if (u == workerPosition) {
            score[u] = 1;
            continue;
        }
        int total = 0;
        // One needed building that cannot be constructed rules the unit out. Otherwise a K
        // building costs 10 and any other building or research 1: a unit with one K building, two
        // others and one research scores 13.
        for (int b = 0; b < buildingOptionCount && total >= 0; ++b) {
            if (!buildingOptions[b].neededByUnit[u]) continue;
            if (!buildingOptions[b].constructible) total = -1;
            else total += letter(buildingOptions[b].code, 1) == 'K' ? 10 : 1;
        }
        if (total >= 0)
            for (int r = 0; r < researchOptionCount; ++r) total += researchOptions[r].neededByUnit[u] ? 1 : 0;
        score[u] = total;
    }
    std::fill(std::begin(unitNeedOrder), std::end(unitNeedOrder), int16_t{-1});
    bool picked[kMaxUnitOptions] = {};
    int count = 0;
    // The worker is entered before the sorting, so a unit with a score of 0 cannot come ahead of
    // it.
    if (workerPosition >= 0 && workerPosition < unitOptionCount && unitOptions[workerPosition].inUse) {
        unitNeedOrder[count++] = workerPosition;
        picked[workerPosition] = true;
    }
    for (;;) {
        // Picks the lowest score left on each pass. The strict comparison keeps units with equal
        // scores in table order.
        int best = -1;
        for (int u = 0; u < unitOptionCount; ++u)
            if (!picked[u] && score[u] != -1 && (best < 0 || score[u] < score[best])) best = u;
        if (best < 0) break;
        picked[best] = true;
        unitNeedOrder[count++] = static_cast<int16_t>(best);
    }
    // Research by fewest needs.
    std::fill(std::begin(researchOrder), std::end(researchOrder), int16_t{-1});
    int researchScore[kMaxResearchOptions] = {};
    bool researchPicked[kMaxResearchOptions] = {};
    // Scored like the units, except that a building that cannot be constructed does not rule the
    // research out.
    for (int r = 0; r < researchOptionCount; ++r) {
        for (int b = 0; b < buildingOptionCount; ++b)
            if (buildingOptions[b].neededByResearch[r]) researchScore[r] += letter(buildingOptions[b].code, 1) == 'K' ? 10 : 1;
        for (int q = 0; q < researchOptionCount; ++q) researchScore[r] += researchOptions[q].neededByResearch[r] ? 1 : 0;
    }
    for (int n = 0;; ++n) {
        int best = -1;
        for (int r = 0; r < researchOptionCount; ++r)
            if (researchOptions[r].inUse && !researchPicked[r] && (best < 0 || researchScore[r] < researchScore[best])) best = r;
        if (best < 0) break;
        researchPicked[best] = true;
        researchOrder[n] = static_cast<int16_t>(best);
    }
    // Units by weight over the need order.
    std::fill(std::begin(unitProductionOrder), std::end(unitProductionOrder), int16_t{-1});
    bool taken[kMaxUnitOptions] = {};
    int produced = 0;
    for (;;) {
        // Picks the highest weight left, and equal weights keep the need order: weights 50, 70 and
        // 50 for the first three units give second, first, third. Units with weight -1 are
        // skipped.
        int best = -1;
        for (int n = 0; n < kMaxUnitOptions && unitNeedOrder[n] >= 0; ++n) {
            const int u = unitNeedOrder[n];
            if (!unitOptions[u].inUse) break;
            if (taken[u] || unitOptions[u].weight == -1) continue;
            if (best < 0 || unitOptions[u].weight > unitOptions[best].weight) best = u;
        }
        if (best < 0) break;
        taken[best] = true;
        unitProductionOrder[produced++] = static_cast<int16_t>(best);
    }
    // A default personality varies its weights a little.
    const AiSettings* s = settings();
    if (s && s->fileMarker() == -1) {
        // Positions 1 to n are open to change, so the first unit of the order always keeps its
        // weight.
        const int n = produced - 1;
        if (n >= 1) {
            // With a personality roll of 50 and n 12, k is 6 and the next roll gives 0-5 changes.
            // As k is never above n, there are always fewer changes than positions, and the search
            // for an unused position below can end.
            const int k = std::max(1, personalityRoll * n / 100);
            const int rolls = world::unitServices().localRoll(1, k) - 1;
            bool chosen[kMaxUnitOptions + 1] = {};
            for (int i = 0; i < rolls && i < n; ++i) {
                int position = 0;
                do position = world::unitServices().localRoll(1, n);
                while (position < 1 || position > n || chosen[position]);
                chosen[position] = true;
                UnitOption& option = unitOptions[unitProductionOrder[position]];
                // Adds between -39 and 40, so a weight of 50 ends between 11 and 90 and cannot
                // fall to the -1 that would switch the unit off. The order built above is not
                // sorted again.
                option.weight = static_cast<int16_t>(option.weight + world::unitServices().localRoll(1, 80) - 40);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Wishes.

ProductionWish* ProductionPlanner::findWish(TypeCode code) {
    // The list is chained by slot index and a negative index ends it. addWish() raises an existing
    // wish instead of adding a second one, so a code is found at most once.
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next)
        if (wishSlots[i].code == code) return &wishSlots[i];
    return nullptr;
}
const ProductionWish* ProductionPlanner::findWish(TypeCode code) const {
    // Dropping the const is harmless here because the other version only reads the list.
    return const_cast<ProductionPlanner*>(this)->findWish(code);
}

// The pointers lead into the planner's slots and show other content once a wish is removed and its
// slot used again, so the list is meant for use at once.
std::vector<const ProductionWish*> ProductionPlanner::wishList() const {
    std::vector<const ProductionWish*> list;
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next) list.push_back(&wishSlots[i]);
    return list;
}

bool ProductionPlanner::hasWish(TypeCode code) const { return findWish(code) != nullptr; }

void ProductionPlanner::addWish(TypeCode code, int priority, const int16_t cost[kResourceKinds], uint16_t category) {
    // A wish that cannot be paid for is dropped, and an existing one is then not raised either.
    if (!canAfford(cost)) return;
    if (ProductionWish* wish = findWish(code)) {
        // A wish added again every turn grows for the whole game: it stops at the largest value
        // instead of wrapping to the bottom of the list.
        wish->priority = static_cast<int16_t>(std::clamp(wish->priority + priority, -32768, 32767));
        // The categories add up, and paceWishes() offers the wish an interval for each of them.
        wish->category |= category;
        markWishTime(code, true);
        return;
    }
    int slot = -1;
    for (int i = 0; i < kWishSlots; ++i)
        if (!wishSlots[i].used) {
            slot = i;
            break;
        }
    // With every slot taken the new wish is dropped without a sign to the caller.
    if (slot < 0) return;
    ProductionWish& wish = wishSlots[slot];
    wish = ProductionWish{};
    wish.used = 1;
    wish.code = code;
    wish.priority = wish.firstPriority = static_cast<int16_t>(priority);
    std::copy(cost, cost + kResourceKinds, wish.cost);
    wish.category = category;
    // After the last wish whose priority is at least as high.
    int16_t previous = -1;
    // With priorities 9, 5, 5, 2 a new 5 goes behind the second 5. The walk runs to the end
    // instead of stopping at the first lower value, since later changes of priority do not move a
    // wish and the list may be out of order.
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next)
        if (wishSlots[i].priority >= wish.priority) previous = i;
    // No wish is as high, or the list is empty: the new one becomes the head.
    if (previous < 0) {
        wish.next = wishHead;
        wishHead = static_cast<int16_t>(slot);
    } else {
        wish.next = wishSlots[previous].next;
        wishSlots[previous].next = static_cast<int16_t>(slot);
    }
    markWishTime(code, true);
}

void ProductionPlanner::removeWish(TypeCode code) {
    int16_t previous = -1;
    for (int16_t i = wishHead; i >= 0; previous = i, i = wishSlots[i].next) {
        if (wishSlots[i].code != code) continue;
        // The wish is unlinked before its slot is blanked, because blanking also wipes `next` and
        // would cut off the rest of the list.
        if (previous < 0) wishHead = wishSlots[i].next;
        else wishSlots[previous].next = wishSlots[i].next;
        wishSlots[i] = ProductionWish{};
        markWishTime(code, false);
        return;
    }
}

// Called when a wish starts or ends. A starting wish sets the time its interval counts from; an
// ending one sets the interval to -1, which paceAllows() reads as no pace set.
void ProductionPlanner::markWishTime(TypeCode code, bool started) {
    wishesChanged = 1;
    if (letter(code, 0) == 'A') {
        const int u = unitOptionIndex(code);
        if (u < 0) return;
        // The last order is put 600000 back, so a unit with any shorter interval is due at once.
        // Buildings and research count from the present turn and wait their interval out first.
        if (started) unitOptions[u].lastOrder = turnTime - 600000;
        else unitOptions[u].interval = -1;
        return;
    }
    int32_t* lastOrder = nullptr;
    int32_t* interval = nullptr;
    if (letter(code, 0) == 'B') {
        const int b = buildingOptionIndex(code);
        if (b >= 0) lastOrder = &buildingOptions[b].lastOrder, interval = &buildingOptions[b].interval;
    } else if (letter(code, 0) == 'P') {
        const int r = researchOptionIndex(code);
        if (r >= 0) lastOrder = &researchOptions[r].lastOrder, interval = &researchOptions[r].interval;
    }
    if (!lastOrder) return;
    if (started) *lastOrder = turnTime;
    else *interval = -1;
}

void ProductionPlanner::setWishBonus(TypeCode code, int value) {
    if (ProductionWish* wish = findWish(code)) wish->bonus = static_cast<int16_t>(value);
}
void ProductionPlanner::setWishPriority(TypeCode code, int priority, bool markChanged) {
    // Only the value changes; the wish keeps its place in the list.
    if (ProductionWish* wish = findWish(code)) {
        wish->priority = static_cast<int16_t>(priority);
        if (markChanged) wishesChanged = 1;
    }
}
void ProductionPlanner::setWishActive(TypeCode code) {
    if (ProductionWish* wish = findWish(code)) wish->active = 1;
}
void ProductionPlanner::clearWishActive(TypeCode code) {
    if (ProductionWish* wish = findWish(code)) wish->active = 0;
}
// Gives the first match in list order, or 0 when no wish has one of the bits.
TypeCode ProductionPlanner::wishOfCategory(uint16_t bits) const {
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next)
        if (wishSlots[i].category & bits) return wishSlots[i].code;
    return 0;
}
bool ProductionPlanner::wishCategoryActive(uint16_t bits) const {
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next)
        if (wishSlots[i].category & bits) return wishSlots[i].active != 0;
    return false;
}

// Only resource kinds with a gatherer capacity below 8 are held against the stock. With 100 in
// stock and a cost of 150, a capacity of 5 refuses the wish and a capacity of 9 lets it in.
bool ProductionPlanner::canAfford(const int16_t cost[kResourceKinds]) const {
    const int16_t* stock = game::playerResources(side_);
    for (int kind : {0, 3, 1, 2})
        if (gathererCapacity(kind) < 8 && stock[kind] < cost[kind]) return false;
    return true;
}

int ProductionPlanner::gathererCapacity(int kind) const {
    if (kind < 0 || kind >= kResourceKinds) return 0;
    // Site weight and busy workers together, capped by difficulty: a sum of 30 counts as 20 on
    // difficulty 1 and as 30 on difficulty 2. Difficulties 6 and 7 have no cap, except that 7 is
    // held to 35 in the earlier revision.
    const int value = siteWeight[kind] + workers[kind];
    static constexpr int kLimits[7] = {20, 30, 40, 70, 100, INT_MAX, INT_MAX};
    return std::min(value, byDifficulty(difficulty(), kLimits, 35));
}

// ---------------------------------------------------------------------------------------------
// Pacing.

int ProductionPlanner::paceFactor(uint16_t bits) {
    const AiSettings* s = nullptr;
    if (store_) s = store_->getAiSettings(side_, personalityPath.empty() ? nullptr : personalityPath.c_str());
    // The settings' paces apply only when the upgrade pace is not 0; otherwise the table by
    // difficulty does. The paces are percentages: a unit pace of 80 makes the factor for
    // kWishUnits 200.
    if (s && s->upgradePace() != 0) {
        switch (bits) {
        case kWishUnits: return 250 * s->unitPace() / 100;
        case kWishResearch: return 150 * s->researchPace() / 100;
        case kWishUnitNeeds: return 130 * s->unitPace() / 100;
        case kWishResearchNeeds: return s->researchPace();
        case kWishBuildings: return 150 * s->upgradePace() / 100;
        case kWishTowers: return s->defencePace();
        case kWishWorkers: return 150 * s->workerPace() / 100;
        default: return -1;
        }
    }
    const int level = difficulty();
    // With a factor of -1 the divisor in paceInterval() comes out as 1 for any positive priority,
    // which gives the longest intervals.
    if (level < 1 || level > 7 || (level == 7 && earlierRevision())) return -1;
    static constexpr int kTable[7][7] = {
        {10, 30, 50, 90, 150, 210, 270},      // bits 1
        {10, 20, 40, 60, 100, 150, 200},      // bits 2
        {15, 35, 70, 140, 280, 560, 1120},    // bits 4
        {10, 35, 70, 140, 280, 560, 1120},    // bits 8
        {10, 30, 60, 120, 240, 480, 960},     // bits 16
        {0, 35, 70, 140, 280, 560, 1120},     // bits 32
        {10, 30, 60, 85, 120, 150, 180},      // bits 64
    };
    for (int row = 0; row < 7; ++row)
        if (bits == (1u << row)) return kTable[row][level - 1];
    return 60;
}

int32_t ProductionPlanner::paceInterval(const int64_t totals[kResourceKinds], const int16_t cost[kResourceKinds],
                                        int64_t factor, const int capacity[kResourceKinds], int priority) {
    // A wish without priority gets a fixed wait of 40000000 instead of the formula.
    if (priority == 0) return clampInterval(int64_t{4000} * 10000);
    int64_t largest = 0;
    for (int k = 0; k < kResourceKinds; ++k) {
        // A larger factor, capacity or priority shortens the wait, and the kind that takes longest
        // decides. Totals 40, cost 200, factor 100, capacity 20 and priority 10 give 8000 / 201 =
        // 39 and an interval of 156000. The lower bound of 1 prevents a division by zero or by a
        // negative number.
        const int64_t divisor = std::max<int64_t>(1, (factor * capacity[k] / 100) * priority + 1);
        largest = std::max(largest, totals[k] * cost[k] / divisor);
    }
    return clampInterval(4000 * largest);
}

// Points into the option tables, so a write through it changes the option. Null for a code without
// an option.
int32_t* ProductionPlanner::intervalOf(TypeCode code) {
    const char first = letter(code, 0);
    if (first == 'A') {
        const int u = unitOptionIndex(code);
        return u >= 0 ? &unitOptions[u].interval : nullptr;
    }
    if (first == 'B') {
        const int b = buildingOptionIndex(code);
        return b >= 0 ? &buildingOptions[b].interval : nullptr;
    }
    if (isResearchCode(code)) {
        const int r = researchOptionIndex(code);
        return r >= 0 ? &researchOptions[r].interval : nullptr;
    }
    return nullptr;
}

void ProductionPlanner::offerInterval(TypeCode code, int32_t interval) {
    int32_t* current = intervalOf(code);
    // The shortest offer wins, and 0 means that none has come yet: 90000, 60000 and 80000 leave
    // 60000. An interval of -1 would never be replaced, so resetWishedIntervals() has to run
    // before the offers.
    if (current && (*current == 0 || *current > interval)) *current = interval;
}

void ProductionPlanner::computeResourceNeeds() {
    int64_t need[kResourceKinds] = {};
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next) {
        const ProductionWish& wish = wishSlots[i];
        if (letter(wish.code, 0) == 'A') {
            const rules::ArmyType* type = rules::findUnitType(wish.code);
            // Units are weighed by cost per build time, so a quickly built unit asks for more. A
            // missing type or a build time of 0 counts as 20.
            const int divisor = type && type->buildTime != 0 ? type->buildTime : 20;
            for (int k = 0; k < kResourceKinds; ++k) need[k] += int64_t{wish.priority} * wish.cost[k] / divisor;
        } else {
            // Buildings and research have no build time in the sum; their product of cost and
            // priority is divided by 256 instead.
            for (int k = 0; k < kResourceKinds; ++k) need[k] += (int64_t{wish.cost[k]} * wish.priority) >> 8;
        }
    }
    const int64_t largest = *std::max_element(std::begin(need), std::end(need));
    for (int k = 0; k < kResourceKinds; ++k) {
        // Scales the needs so that the largest is 100: needs of 50 and 200 become 25 and 100.
        // Without any need the values stay as they are, which avoids dividing by zero.
        int64_t value = largest != 0 ? need[k] * 100 / largest : need[k];
        // Lifts a kind with hardly any gatherers above the 100 that the others can reach at most,
        // even when no wish costs it.
        if (gathererCapacity(k) < 4) value += 105;
        resourceNeed[k] = static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
    }
}

void ProductionPlanner::resetWishedIntervals() {
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next)
        if (int32_t* interval = intervalOf(wishSlots[i].code)) *interval = 0;
}

void ProductionPlanner::paceWishes() {
    // Must come first, as the offers of the categories can only lower an interval or fill one that
    // is 0. Options without a wish are not touched.
    resetWishedIntervals();
    for (uint16_t bits : kPaceOrder) paceCategory(bits);
}

int32_t ProductionPlanner::wishInterval(const ProductionWish& wish, uint16_t /*bits*/, const int64_t totals[kResourceKinds],
                                        int64_t factor, const int gatherers[kResourceKinds]) {
    return paceInterval(totals, wish.cost, factor, gatherers, wish.priority);
}

void ProductionPlanner::paceCategory(uint16_t bits) {
    // Per resource kind: the sum of the priorities of the category's wishes that cost it.
    int64_t totals[kResourceKinds] = {};
    // A pass of its own, because each interval below depends on the finished totals of the whole
    // category. A wish that costs nothing of a kind adds nothing to that kind.
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next) {
        const ProductionWish& wish = wishSlots[i];
        if (!(wish.category & bits)) continue;
        for (int k = 0; k < kResourceKinds; ++k)
            if (wish.cost[k] > 0) totals[k] += wish.priority;
    }
    const int factor = paceFactor(bits);
    int capacityOf[kResourceKinds];
    for (int k = 0; k < kResourceKinds; ++k) capacityOf[k] = gathererCapacity(k);
    for (int16_t i = wishHead; i >= 0; i = wishSlots[i].next) {
        const ProductionWish& wish = wishSlots[i];
        // MR00 adds to the totals above but gets no interval itself.
        if (!(wish.category & bits) || wish.code == makeTypeCode("MR00")) continue;
        offerInterval(wish.code, wishInterval(wish, bits, totals, factor, capacityOf));
    }
    categoryPaced(bits);
}

void ProductionPlanner::replan() {
    computeResourceNeeds();
    paceWishes();
}

bool ProductionPlanner::paceAllows(TypeCode code) {
    // Counts buildings standing or under way, leaving out R and W buildings. With fewer than 3 of
    // them everything may be produced, even a code without an option.
    int basics = 0;
    for (int b = 0; b < buildingOptionCount; ++b) {
        const TypeCode c = buildingOptions[b].code;
        if (letter(c, 1) != 'R' && letter(c, 1) != 'W') basics += buildingOptions[b].owned + buildingOptions[b].underWay;
    }
    if (basics < 3) return true;
    auto due = [&](int32_t lastOrder, int32_t& interval, bool keep) {
        // No wish sets the pace. A K building then passes as soon as its last order is not in the
        // future. Any other option passes this once and gets an interval of 50000, so asking alone
        // changes the state and the next question has to wait.
        if (interval == -1) {
            if (keep) return int64_t{lastOrder} - 1 < turnTime;
            interval = 50000;
            return true;
        }
        // Added in 64 bits, since an interval can be as large as INT32_MAX. An order at 10000 with
        // interval 50000 is due from 60001.
        return int64_t{lastOrder} + interval < turnTime;
    };
    const char first = letter(code, 0);
    if (first == 'A') {
        const int u = unitOptionIndex(code);
        return u >= 0 && due(unitOptions[u].lastOrder, unitOptions[u].interval, false);
    }
    if (first == 'B') {
        const int b = buildingOptionIndex(code);
        return b >= 0 && due(buildingOptions[b].lastOrder, buildingOptions[b].interval, letter(code, 1) == 'K');
    }
    if (isResearchCode(code)) {
        const int r = researchOptionIndex(code);
        return r >= 0 && due(researchOptions[r].lastOrder, researchOptions[r].interval, false);
    }
    return false;
}

// Call it when an order is given. A unit's wish stays, and only its waiting starts anew; the wish
// for a building or a research is removed with the order. Codes of other kinds change nothing.
void ProductionPlanner::stampProduced(TypeCode code) {
    const char first = letter(code, 0);
    if (first == 'A') {
        const int u = unitOptionIndex(code);
        if (u >= 0) unitOptions[u].lastOrder = turnTime;
        return;
    }
    if (first == 'B') {
        const int b = buildingOptionIndex(code);
        if (b >= 0) buildingOptions[b].lastOrder = turnTime;
    } else if (isResearchCode(code)) {
        const int r = researchOptionIndex(code);
        if (r >= 0) researchOptions[r].lastOrder = turnTime;
    } else {
        return;
    }
    removeWish(code);
}

// ---------------------------------------------------------------------------------------------
// Counters and targets.

void ProductionPlanner::countResourceWorkers() {
    int weight[kResourceKinds] = {}, room[kResourceKinds] = {}, busy[kResourceKinds] = {};
    const int upgrade = rules::hasUpgrade(side_, makeTypeCode("PIBX")) ? 1 : 0;
    for (ResourceSite& site : resourceSites) {
        // Other kinds would index past the arrays below.
        if (site.kind >= kResourceKinds) continue;
        if (site.owned) {
            // A depleted site still weighs 1 but offers no room for workers. The upgrade adds 1 to
            // each owned site of level 1-3: two sites of level 2 weigh 8 without it and 10 with
            // it.
            if (site.depleted) weight[site.kind] += 1;
            else if (site.level == 1) weight[site.kind] += 2 + upgrade;
            else if (site.level == 2) weight[site.kind] += 4 + upgrade;
            else if (site.level == 3) weight[site.kind] += 8 + upgrade;
            else weight[site.kind] += 1;
            if (!site.depleted) {
                busy[site.kind] += site.workers;
                room[site.kind] += 8;
            }
        } else {
            bool near = false;
            for (int i = 0; i < keepPositionCount && i < kMaxKeepPositions; ++i)
                if (std::max(std::abs(site.x - keepPositions[i].x), std::abs(site.y - keepPositions[i].y)) <= 21) near = true;
            site.farFromKeeps = !site.depleted && !near ? 1 : 0;
        }
    }
    for (int k = 0; k < kResourceKinds; ++k) {
        // Lifts a middling weight by 6: 4 becomes 10 and 8 becomes 14, while 3 and 9 stay. That
        // takes the kind past the capacity of 8 from which canAfford() stops looking at the stock.
        if (weight[k] >= 4 && weight[k] <= 8) weight[k] += 6;
        // Counters are bytes: many sites hold them at the top rather than wrapping to a small
        // capacity.
        siteWeight[k] = static_cast<uint8_t>(std::min(weight[k], 255));
        capacity[k] = static_cast<uint8_t>(std::min(room[k], 255));
        workers[k] = static_cast<uint8_t>(std::min(busy[k], 255));
    }
}

void ProductionPlanner::addPlannedTower(int x, int y) {
    // An x of -1 marks a free entry. When none is free the tower is not noted.
    for (TilePos& tile : plannedTowers)
        if (tile.x == -1) {
            tile = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            return;
        }
}

void ProductionPlanner::removePlannedTower(int x, int y) {
    // Clears every entry with this tile, as addPlannedTower() does not look for one already there.
    for (TilePos& tile : plannedTowers)
        if (tile.x == x && tile.y == y) tile = TilePos{};
}

void ProductionPlanner::computeBuildingTargets() {
    static constexpr int kBase[7] = {40, 60, 100, 140, 180, 250, 300};
    const int base = byDifficulty(difficulty(), kBase, 120);
    static const TypeCode kChainN[] = {makeTypeCode("AADB"), makeTypeCode("AADG"), makeTypeCode("AADR"), makeTypeCode("ANFX"),
                                       makeTypeCode("ANGX"), makeTypeCode("ANLX"), makeTypeCode("ANSX")};
    // `p` is the weight behind a building's target, with -1 for no target; `total` is the weight
    // of all the units it makes and serves as the measure for `p`.
    int64_t p[kMaxBuildingOptions];
    int64_t total[kMaxBuildingOptions] = {};
    bool active[kMaxBuildingOptions] = {};
    for (int b = 0; b < kMaxBuildingOptions; ++b) {
        p[b] = -1;
        if (b >= buildingOptionCount || !buildingOptions[b].inUse || !buildingOptions[b].constructible) continue;
        int64_t activeSum = 0;
        for (int u = 0; u < unitOptionCount; ++u) {
            const UnitOption& unit = unitOptions[u];
            if (!unit.inUse || unit.weight == -1) continue;
            const bool chainN = std::find(std::begin(kChainN), std::end(kChainN), unit.code) != std::end(kChainN);
            // These seven codes are credited to BADC, whatever the rules name as their producer.
            const TypeCode producer = chainN ? makeTypeCode("BADC") : producingBuilding(unit.code);
            if (producer != buildingOptions[b].code) continue;
            total[b] += unit.weight;
            if (unit.enabled || u == wantedUnit) active[b] = true;
            if (active[b]) activeSum += unit.weight;
        }
        if (activeSum > 0) p[b] = activeSum;
    }
    // Runs before the numbers are worked out, since it changes both `p` and `total` of buildings
    // with levels.
    smoothLevelTargets(p, total, active);
    for (int b = 0; b < buildingOptionCount; ++b) {
        if (p[b] == -1) {
            buildingOptions[b].wanted = -1;
            continue;
        }
        const TypeCode code = buildingOptions[b].code;
        const bool keepExtra = code == makeTypeCode("BKE0") || code == makeTypeCode("BKW0") || code == makeTypeCode("BKT0");
        // With p 100, total 200 and base 100 this gives 10000 / 2000 = 5 and so 6 wanted, or 7 for
        // one of the three keeps. The lower bound keeps a total of 0 from dividing by zero.
        const int64_t wanted = p[b] * base / std::max<int64_t>(1, total[b] * 10) + (keepExtra ? 2 : 1);
        buildingOptions[b].wanted = static_cast<int16_t>(std::min<int64_t>(wanted, INT16_MAX));
    }
}

// Treats the levels of one building as a family: the strongest level takes the family's whole sum,
// the others their share of it, and then each level is raised to at least the one above. For p 30,
// 60 and -1 the sum is 90; the shares are 90 and 45, and the lowest level is raised to 90 as well.
void ProductionPlanner::smoothLevelTargets(int64_t p[], int64_t total[], bool active[]) const {
    int runs = 0;
    for (int start = 0; start < buildingOptionCount && runs < kMaxLevelFamilies;) {
        // A family starts at a level 0 option. Levels whose level 0 does not stand directly before
        // them in the table are passed over.
        if (levelDigit(buildingOptions[start].code) != 0) {
            ++start;
            continue;
        }
        int end = start + 1;
        // The digit must match the distance from the start, so the run ends at a gap or at a level
        // out of order.
        while (end < buildingOptionCount && sameFamily(buildingOptions[end].code, buildingOptions[start].code) &&
               levelDigit(buildingOptions[end].code) == end - start)
            ++end;
        ++runs;
        int top = -1;
        int64_t sum = 0, familyTotal = 0;
        for (int b = start; b < end; ++b) {
            if (p[b] != -1) sum += p[b];
            // On equal values the higher level becomes the top.
            if (top < 0 || p[b] >= p[top]) top = b;
            familyTotal += total[b];
        }
        if (p[top] > 0) {
            // Copied first, because the loop overwrites p[top] while the other levels still need
            // its old value.
            const int64_t largest = p[top];
            for (int b = start; b < end; ++b)
                if (b == top) p[b] = sum;
                else if (p[b] != -1) p[b] = sum * p[b] / largest;
        }
        // From the highest level down: no level wants fewer than a level above it.
        int64_t above = -1;
        bool activeAbove = false;
        // Goes downward so that a raised level passes its value on to the ones below it.
        for (int b = end - 1; b >= start; --b) {
            if (p[b] < above) {
                p[b] = above;
                // A level raised for the levels above it without units of its own is measured
                // against the family's units.
                if (total[b] == 0) total[b] = familyTotal;
            }
            above = std::max(above, p[b]);
            if (activeAbove) active[b] = true;
            activeAbove = activeAbove || active[b];
        }
        // Goes on behind the family, so that no option is treated twice.
        start = end;
    }
}

}  // namespace ai
