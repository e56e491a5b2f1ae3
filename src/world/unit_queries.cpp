// The unit's small queries: what a builder offers, its sounds and name, its hero's school
// levels, and the end of a timed action.
#include <cstring>

#include "game/game_rules_state.h"
#include "rules/building_config.h"
#include "rules/costs.h"
#include "rules/research.h"
#include "rules/side_hero_record.h"
#include "rules/type_records.h"
#include "rules/type_requirements.h"
#include "world/build_options.h"
#include "world/building.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {

// Answers questions about one unit from its figure, its army type, its target and the rule tables.
// The queries are const or only fill a caller's list, and they fall back to a fixed value when the
// unit has no type, target or figure to ask. Ending a timed action is the exception: it changes
// the order list, the current order and the conversion flag together.
constexpr char kHeroUnitName[] = "Hero";
// The attack sound variant against a building: its finished walls, or the construction that
// stands there until it is done.
constexpr int kBuildingSoundFinished = 5;
constexpr int kBuildingSoundConstruction = 3;
constexpr int kOwnAttackSoundClass = 14;  // "AFGX"
constexpr int kNoHeroTableValue = 10;

}  // namespace

// Returns how many options the chosen row offers. With `send` false or a null list it only counts;
// otherwise the list needs room for up to kSlotsPerRow entries.
int16_t Unit::buildOptions(int flags, BuildOption* list, bool send) {
    const int tier = flags == kBuildListFirst ? 0 : flags == kBuildListSecond ? 1 : -1;
    if (tier < 0 || !figure || carrierKind() == 0) return 0;
    const int race = game::playerRace(side);
    const int cap = rules::buildLevelLimit();
    // Workers of this kind build for less once their side has the research.
    const bool halfFourth = figure->code == rules::makeTypeCode("ALBX") && rules::hasUpgrade(side, rules::makeTypeCode("PCON"));
    int16_t count = 0;
    for (int slot = 0; slot < rules::kSlotsPerRow; ++slot) {
        const rules::TypeCode code = rules::constructionSlotCode(race, tier, slot);
        // An empty slot ends the row, while a slot that is not allowed or has no cost is only
        // skipped. Later options move up, so the filled list has no gaps.
        if (code == 0) break;
        if (!rules::productionAllowed(side, code, cap, rules::constructionSlotLevel(race, tier, slot))) continue;
        rules::CostRecord cost;
        rules::CostQuery query;
        query.code = code;
        query.builder = figure->code;
        query.player = side;
        query.record = &cost;
        if (!rules::typeCost(query)) continue;
        // Integer division drops the remainder, so a fourth cost of 5 becomes 2.
        if (halfFourth) cost.costs[3] = static_cast<int16_t>(cost.costs[3] / 2);
        if (send && list) {
            BuildOption& option = list[count];
            option.code = code;
            std::memcpy(option.cost, cost.costs, sizeof option.cost);
            option.time = cost.time;
        }
        ++count;
    }
    return count;
}

int16_t Unit::unitSoundKind() const {
    const rules::ArmyType* type = armyType();
    return isHero() || !type ? int16_t{0} : type->soundKind;
}

// The type's sound number counts from one and the result from zero: 3 gives 2, while 1, 0 and a
// missing type all give 0.
int Unit::attackSoundIndex() const {
    if (figure && figure->code == rules::makeTypeCode("AFGX")) return kOwnAttackSoundClass;
    const rules::ArmyType* type = armyType();
    return type && type->attackSound > 0 ? type->attackSound - 1 : 0;
}

// The target is looked up by id and side on each call, so one that is no longer registered gives
// 0.
int Unit::attackSoundKind() const {
    if (autoTargetId < 0) return 0;
    const GameObject* target = world().registry().findObject(autoTargetId, autoTargetSide);
    if (!target) return 0;
    if (target->kind == kBuilding)
        return static_cast<const Building*>(target)->underConstruction ? kBuildingSoundConstruction : kBuildingSoundFinished;
    if (target->kind != kUnit) return 0;
    const rules::ArmyType* type = static_cast<const Unit*>(target)->armyType();
    return type ? type->hitSoundKind : 0;
}

std::string_view Unit::unitName() const {
    if (isHero()) return kHeroUnitName;
    const rules::ArmyType* type = armyType();
    if (!type) return {};
    // The length is bounded by the array because a name may fill it without a terminator. The view
    // points into the type record and owns nothing.
    return {type->name, strnlen(type->name, sizeof type->name)};
}

// The range checks come before the table access, so a non-hero, a bad side or a bad school gets
// 10.
int Unit::sideHeroTableValue(int school) const {
    if (!isHero() || side < 0 || side >= kSideCount || school < 0 || school >= rules::SideHeroRecord::kSchools)
        return kNoHeroTableValue;
    return rules::sideHeroRecord(side).spellSchools[school];
}

// Looks only at the head of the order list; a conversion queued further back stays and the result
// is false.
bool Unit::clearTimedAction() {
    if (orders.empty()) return false;
    const int16_t type = orders.head()->order.type;
    if (type != kOrderConvert && type != kOrderConvertAfter) return false;
    // Taken off without finishing: the buildings around are not converted.
    orders.popFrontRecord();
    if (current.type == kOrderConvert) current.type = kOrderNone;
    // Read before the flag is cleared: the panel is told only if the conversion had started, but
    // the result is true either way.
    const bool wasRunning = conversionActive != 0;
    conversionActive = 0;
    if (wasRunning) unitServices().notifyPanel(*this);
    return true;
}

}  // namespace world
