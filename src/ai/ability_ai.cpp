// The ability AI: the per-game timers, the area count, the numbered rules as a table of
// conditions and actions, and the table of figure codes that run them.
#include "ai/ability_ai.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "ai/ability_ai_services.h"
#include "ai/hero_ability_ai.h"
#include "core/revision.h"
#include "game/game_rules_state.h"
#include "game/game_setup.h"
#include "net/ability_commands.h"
#include "net/building_life_records.h"
#include "net/repair_prices.h"
#include "rules/research.h"
#include "spells/effect_command.h"
#include "spells/spell_effects.h"
#include "spells/spell_frame.h"
#include "spells/unit_abilities.h"
#include "world/building.h"
#include "world/critical_commands.h"
#include "world/figures/figure.h"
#include "world/figures/figure_map.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace ai {
namespace {

constexpr rules::TypeCode code(const char* text) { return rules::makeTypeCode(text); }

// Gates table rows, single rules and the repair orders, so these three places must agree on which
// revision is running.
bool earlierRevision() { return core::revision().id == core::RevisionId::Earlier; }

// One state for the whole process, built on first use. The timers, their armed flags and the
// search radius live here, which is why exchanging or resetting it affects both sides of every
// later call.
AbilityAiState& state() {
    static AbilityAiState current;
    return current;
}

int32_t now() { return world::unitServices().now(); }
int localSide() { return world::unitServices().localSide(); }
// 1dN shows 1; a die of fewer than one side never does.
bool rollsOne(int sides) { return sides >= 1 && world::unitServices().localRoll(1, sides) == 1; }

// The kind tag is checked before the downcast, so a building gives null. Callers use that null to
// mean "not a unit".
world::Unit* asUnit(world::GameObject& object) {
    return object.kind == world::kUnit ? static_cast<world::Unit*>(&object) : nullptr;
}
const world::Unit* asUnit(const world::GameObject& object) {
    return object.kind == world::kUnit ? static_cast<const world::Unit*>(&object) : nullptr;
}

// The per-side timer arrays have kAbilitySides entries, so public functions that index them check
// the side here first.
bool validSide(int side) { return side >= 0 && side < kAbilitySides; }

// ---- the area count

bool isCorpseCode(rules::TypeCode c) { return c == code("EDTH") || c == code("EDT1") || c == code("EDT2"); }
bool isDebrisCode(rules::TypeCode c) { return c == code("EDB0") || c == code("EDB1") || c == code("EDB2"); }

// Without a world, or with an empty grid, the map is taken as a square of the figure map's row
// count. The height is then cut to that row count in either case, because the scan asks the figure
// map for each row below it.
void mapBounds(const world::FigureMap& figures, int& width, int& height) {
    width = height = 0;
    if (world::WorldState* world = world::currentWorld()) {
        width = world->grid().width;
        height = world->grid().height;
    }
    if (width <= 0 || height <= 0) width = height = figures.figureRowCount();
    height = std::min(height, figures.figureRowCount());
}

// Codes for sides: 1 keeps friends, 2 keeps enemies, other values keep both. The object's own side
// is a friend without asking for an alliance, and a side outside the range is refused before the
// alliance look-up.
bool sideEligible(int side, int sides, int other) {
    if (other < 0 || other >= kAbilitySides) return false;
    const bool friendly = other == side || world::unitServices().allied(side, other);
    return friendly ? sides != 2 : sides != 1;
}

// Codes for hp: 1 dead, 2 alive but missing more than 40 points, 3 full, 4 alive, others
// unchecked. With code 2 and a maximum of 100, 59 points pass and 60 do not; an object with a
// maximum of 41 or less can never pass.
bool hpKeeps(int hp, const world::GameObject& object) {
    const int h = object.hitPoints();
    const int m = object.maxHitPoints(1);
    switch (hp) {
    case 1: return h <= 0;
    case 2: return h > 0 && h < m - 40;
    case 3: return h >= m;
    case 4: return h > 0;
    default: return true;
    }
}

// Filters 5 and 7 select remains, which findTargetsInArea tests on the figure itself, so an object
// that reaches this switch with them passes by the default case.
bool filterKeeps(int filter, const world::GameObject& object) {
    const world::Unit* unit = asUnit(object);
    switch (filter) {
    case 0: return true;
    case 1:
        if (!unit) return false;
        // A hero's mana is kept per side, not in the unit, and has its own lower threshold.
        if (unit->isHero()) return world::unitServices().heroMana(unit->side) >= 8;
        return unit->mana >= 20 && unit->maxMana > 0;
    case 2: return unit && (unit->poisoned || unit->diseased);
    case 3: return unit && (unit->armyFlags & 0x08000000u) != 0;
    case 4: return unit && unit->stats.damageKind == 3;
    case 6: {
        if (unit) return false;
        // The cast relies on objectCounts having already refused whatever is neither a unit nor a
        // building.
        const auto& building = static_cast<const world::Building&>(object);
        return building.isQuestSite() && !building.quest.offer &&
               (!building.quest.questResting || building.quest.questTimer == now());
    }
    // A building passes this filter; a unit passes while its hostile condition bit is clear.
    case 8: return !unit || (unit->stats.condition & world::kConditionHostile) == 0;
    case 9: return unit && (unit->armyFlags & 0x2000u) != 0;
    default: return true;
    }
}

// Counts are weights, not numbers of objects. A maximum of 31 points or less weighs 1, 100 weighs
// 100 / 32 + 1 = 4 and 400 weighs 13, so one strong target can meet a threshold of 3 alone. The
// lower bound keeps every weight at 1 or more.
int weightOf(const world::GameObject& object) { return std::max(0, object.maxHitPoints(1) / 32) + 1; }

// Whether an object figure's owner passes the kind, side, place, hit-point and filter tests.
bool objectCounts(const world::GameObject& object, int side, int sides, int kinds, int hp, int filter) {
    const world::Unit* unit = asUnit(object);
    if (!unit) {
        if (object.kind != world::kBuilding) return false;
        const rules::TypeCode c = static_cast<const world::Building&>(object).code();
        if (static_cast<char>((c >> 8) & 0xFF) == 'R') return false;  // resource buildings
    } else if (unit->concealed) {
        return false;
    }
    // Codes for kinds: 1 keeps units, 2 keeps buildings, other values keep both. The value -1 is
    // handled earlier, in findTargetsInArea, which then skips objects altogether.
    if ((kinds == 2 && unit) || (kinds == 1 && !unit)) return false;
    if (!sideEligible(side, sides, object.side)) return false;
    // Neutral buildings are passed, except by the search for quest sites, which stand on the
    // neutral side.
    if (!unit && object.side == world::kNeutralSide && filter != 6) return false;
    if (object.inside) return false;
    return hpKeeps(hp, object) && filterKeeps(filter, object);
}

}  // namespace

AbilityAiState& abilityAiState() { return state(); }

// Swaps the whole state, timers and armed flags included, so the caller is left holding the
// previous one and a second call with the same object puts it back.
void exchangeAbilityAiState(AbilityAiState& other) { std::swap(state(), other); }

void resetAbilityAi() { state() = AbilityAiState{}; }

// Sums the weights of matching objects and remains in a square of 2r + 1 tiles a side, stopping
// once the sum reaches enough. The result can overshoot: with enough at 3, one unit of weight 13
// returns 13. On return, out holds the last object counted, so with enough at 1 it is the first
// match in scan order. Remains add to the count without setting out.
int16_t findTargetsInArea(int x, int y, int r, int side, int sides, int kinds, int hp, int filter, int enough,
                          world::GameObject** out) {
    // Cleared before any early return, so a caller never reads a stale object when there is no map
    // or no match.
    if (out) *out = nullptr;
    const world::FigureMap* figures = world::figureMap();
    if (!figures) return 0;
    int width = 0, height = 0;
    mapBounds(*figures, width, height);
    r = std::max(r, 0);
    // The square is clipped to the map: x = 3 with r = 6 scans columns 0 to 9. On an empty map the
    // upper bound is -1 and the loops do not run.
    const int x0 = std::max(0, x - r), x1 = std::min(width - 1, x + r);
    const int y0 = std::max(0, y - r), y1 = std::min(height - 1, y + r);
    // The sum is capped at the largest 16-bit value, 32767, so the casts on return cannot wrap to
    // a negative count.
    static constexpr int kMost = std::numeric_limits<int16_t>::max();
    int count = 0;
    const auto add = [&count](int weight) { count = std::min(kMost, count + weight); };
    for (int row = y0; row <= y1; ++row) {
        for (const world::Figure* f = figures->firstFigureInRow(row); f; f = f->rowNext) {
            // The map is indexed by row alone, so the column range has to be tested on each figure
            // of the row's list.
            if (f->tileX < x0 || f->tileX > x1) continue;
            if (f->type == world::kArmyFigure || f->type == world::kBuildingFigure) {
                // Searches with kinds -1 want remains shown as animated effects, so every army and
                // building figure is passed over, with or without an owner.
                if (kinds == -1) continue;
                world::GameObject* object = f->owner;
                // An army or building figure without an owner can count as a corpse under filter
                // 5. It has no hit points to weigh, so it adds 1.
                if (!object) {
                    if (filter != 5 || !isCorpseCode(f->code)) continue;
                    if (count >= enough) return static_cast<int16_t>(count);
                    add(1);
                    continue;
                }
                if (!objectCounts(*object, side, sides, kinds, hp, filter)) continue;
                // An object is added and recorded before the limit test, unlike remains, so the
                // object that reaches the limit is the one left in out.
                add(weightOf(*object));
                if (out) *out = object;
                if (count >= enough) return static_cast<int16_t>(count);
            } else if (f->type == world::kAnimatedEffect) {
                const bool remains = (filter == 5 && isCorpseCode(f->code)) || (filter == 7 && isDebrisCode(f->code));
                if (!remains) continue;
                if (count >= enough) return static_cast<int16_t>(count);
                add(1);
            }
        }
    }
    return static_cast<int16_t>(count);
}

namespace {

// An object without a figure has no place on the map and counts nothing. The object itself is not
// excluded: a search that includes friends can count it, since it stands in the middle of its own
// square.
int16_t countAround(const world::GameObject& object, int r, int sides, int kinds, int hp, int filter, int enough) {
    if (!object.figure) return 0;
    return findTargetsInArea(object.figure->tileX, object.figure->tileY, r, object.side, sides, kinds, hp, filter,
                             enough);
}

}  // namespace

// Radius 14, enemies, units, alive, no filter, stop at the first: a yes-or-no test over 29 by 29
// tiles.
bool enemyUnitNear(const world::GameObject& object) { return countAround(object, 14, 2, 1, 4, 0, 1) > 0; }
bool enemyFlaggedUnitNear(const world::GameObject& object) { return countAround(object, 14, 2, 1, 4, 3, 1) > 0; }

// ---- the rules

namespace {

// A marker rather than the radius itself, because the table is constant while the radius changes
// with the side being decided. The count helper replaces it at the time of the search.
constexpr int16_t kR = -1;  // the radius is abilitySearchRadius

// The table fills these fields by position, so their order must not change. The codes for sides,
// kinds, hp and filter have the meanings tested in sideEligible, objectCounts, hpKeeps and
// filterKeeps.
struct Area {
    int16_t r = 0;
    int8_t sides = 0, kinds = 0, hp = 0, filter = 0;
    int16_t enough = 0;  // 0: no count
};

// Chooses the branch in act. Use, Summon and Free call the rule's routine and therefore need one;
// Power, Stock and Weather leave it null.
enum class Act : uint8_t { Use, Summon, Free, Power, Stock, Weather };
// The two values starting with Or are alternatives, tried when the main count has failed. The
// others are further requirements that must hold as well.
enum class Extra : uint8_t { None, Night, Day, FirstTenMinutes, ArmyLimit30, OrWeakHero, OrRareCrowd };

using Routine = bool (*)(world::GameObject&, int level, const world::SpellTarget&);

// Turns a spell id into a distinct function of type Routine, so that the table can hold it as a
// plain pointer. The effect is looked up on every call, not when the table is built.
template <int Id>
bool spell(world::GameObject& object, int level, const world::SpellTarget& target) {
    const spells::SpellRoutine routine = spells::spellEffect(Id);
    if (!routine) return false;
    routine(object, level, target);
    return true;
}

template <bool (*Ability)(world::GameObject&, int)>
bool area(world::GameObject& object, int level, const world::SpellTarget&) {
    return Ability(object, level);
}

// Takes the tile from the target, which act fills in for Act::Summon alone. A rule using this
// adapter must therefore have that action, or it would receive a default target.
template <bool (*Summon)(world::GameObject&, int, int, int, int)>
bool summon(world::GameObject& object, int level, const world::SpellTarget& target) {
    return Summon(object, level, target.tileX, target.tileY, -1);
}

// Each default switches its condition off, so a rule states just what it needs and an unset field
// cannot block it.
struct AbilityRule {
    int16_t roll = 0;  // 1dN must show 1 (0: no roll)
    int16_t mana = 0;
    Area count;               // n
    int16_t many = 0;         // passes when n >= many
    int16_t few = 0;          // or n reaches `few` (exactly when `exactly`) and own hp < hpBelow
    bool exactly = false;
    int16_t hpBelow = 0;
    Area second;              // and a second count of at least `secondMany`
    int16_t secondMany = 0;
    int8_t room = -1;         // the side's unit count + room is below its army limit
    const char* upgrade = nullptr;
    int8_t resource = -1;     // and at least `stock` of it
    int16_t stock = 0;
    Extra extra = Extra::None;
    Act act = Act::Use;
    Routine routine = nullptr;
    BuildingPower power = BuildingPower::Spell07;
    bool earlierToo = true;   // the rule exists in the earlier revision
};

// n >= many, or n = few and own hp below (exactly), or n >= few and own hp below.
constexpr AbilityRule fight(int16_t mana, Area count, int16_t many, int16_t few, bool exactly, int16_t hpBelow,
                            Routine routine) {
    AbilityRule rule;
    rule.mana = mana;
    rule.count = count;
    rule.many = many;
    rule.few = few;
    rule.exactly = exactly;
    rule.hpBelow = hpBelow;
    rule.routine = routine;
    return rule;
}

// These rules count no targets: the roll, the mana and the room for new units decide. A room of -1
// drops the army test, as rule 35 does to use ArmyLimit30 instead.
constexpr AbilityRule summons(int16_t roll, int16_t mana, int8_t room, Routine routine) {
    AbilityRule rule;
    rule.roll = roll;
    rule.mana = mana;
    rule.room = room;
    rule.act = Act::Summon;
    rule.routine = routine;
    return rule;
}

// Given an empty area, the count is skipped and the threshold has no effect, which leaves the roll
// and the mana, as in rule 17.
constexpr AbilityRule withCount(int16_t roll, int16_t mana, Area count, int16_t many, Routine routine) {
    AbilityRule rule;
    rule.roll = roll;
    rule.mana = mana;
    rule.count = count;
    rule.many = many;
    rule.routine = routine;
    return rule;
}

// A building below 100 hit points needs a count of just 1 instead of the rule's own threshold, so
// a threatened building uses its power sooner.
constexpr AbilityRule power(const char* upgrade, int8_t resource, int16_t stock, Area count, int16_t many,
                            BuildingPower which) {
    AbilityRule rule;
    rule.upgrade = upgrade;
    rule.resource = resource;
    rule.stock = stock;
    rule.count = count;
    rule.many = many;
    rule.few = 1;
    rule.hpBelow = 100;
    rule.act = Act::Power;
    rule.power = which;
    return rule;
}

// Works on a copy and returns it, so a table row can start from one of the builders above and
// alter the few fields in which it differs.
template <typename Rule>
constexpr Rule with(Rule rule, auto change) {
    change(rule);
    return rule;
}

constexpr Area enemies(int16_t r, int8_t kinds, int8_t filter, int16_t enough) { return {r, 2, kinds, 4, filter, enough}; }

using spells::castSpell210;
using spells::castSpell211;

// Rules 1-51 as indexes 0-50.
const AbilityRule kRules[] = {
    /* 1 */ withCount(30, 40, {kR, 1, 2, 2, 0, 1}, 1, spell<73>),
    /* 2 */ with(withCount(12, 25, enemies(kR, 0, 0, 4), 4, spell<56>),
                 [](AbilityRule& r) { r.second = {kR, 1, 1, 4, 0, 4}; r.secondMany = 4; }),
    /* 3 */ with(withCount(8, 40, enemies(4, 0, 0, 4), 3, area<spells::grantBonus24Effect>),
                 [](AbilityRule& r) { r.second = {4, 1, 1, 4, 0, 4}; r.secondMany = 3; }),
    /* 4 */ withCount(8, 30, {kR, 1, 1, 4, 2, 1}, 1, spell<1>),
    /* 5 */ with(withCount(500, 40, {}, 0, spell<45>), [](AbilityRule& r) { r.extra = Extra::Night; }),
    /* 6 */ withCount(0, 20, enemies(kR, 1, 1, 1), 1, area<castSpell210>),
    /* 7 */ with(power("PELC", 3, 400, {200, 1, 1, 2, 0, 20}, 8, BuildingPower::Spell07),
                 [](AbilityRule& r) { r.few = 0; r.extra = Extra::OrWeakHero; }),
    /* 8 */ fight(20, enemies(kR, 1, 0, 3), 3, 1, true, 40, spell<22>),
    /* 9 */ fight(45, enemies(kR, 1, 0, 3), 3, 1, true, 40, spell<85>),
    /* 10 */ with(fight(25, enemies(kR, 1, 0, 8), 8, 2, false, 40, spell<101>), [](AbilityRule& r) { r.roll = 10; }),
    /* 11 */ fight(40, {kR, 1, 1, 2, 0, 2}, 2, 1, true, 40, spell<4>),
    /* 12 */ fight(30, {kR, 1, 1, 2, 0, 2}, 2, 1, true, 40, spell<52>),
    /* 13 */ power("PHOL", 3, 200, enemies(12, 1, 3, 3), 3, BuildingPower::Missiles),
    /* 14 */ power("PCWR", 1, 750, enemies(12, 1, 0, 3), 5, BuildingPower::Scatter),
    /* 15 */ power("PCNX", 3, 1000, enemies(12, 1, 0, 5), 5, BuildingPower::Spell99),
    /* 16 */ with(AbilityRule{}, [](AbilityRule& r) { r.roll = 150; r.resource = 3; r.stock = 700; r.act = Act::Stock; }),
    /* 17 */ withCount(0, 35, {}, 0, spell<36>),
    /* 18 */ with(withCount(500, 50, {}, 0, spell<32>), [](AbilityRule& r) { r.extra = Extra::Night; }),
    /* 19 */ fight(40, enemies(kR, 0, 0, 3), 3, 1, true, 40, spell<26>),
    /* 20 */ with(fight(90, enemies(kR, 0, 0, 3), 3, 1, true, 40, spell<98>), [](AbilityRule& r) { r.earlierToo = false; }),
    /* 21 */ with(fight(100, enemies(kR, 0, 0, 3), 3, 1, true, 40, spell<87>), [](AbilityRule& r) { r.earlierToo = false; }),
    /* 22 */ fight(25, enemies(kR, 0, 0, 3), 3, 1, false, 40, area<castSpell211>),
    /* 23 */ fight(40, enemies(kR, 0, 8, 3), 3, 1, false, 40, spell<31>),
    /* 24 */ fight(40, enemies(kR, 0, 0, 3), 3, 1, false, 40, spell<75>),
    /* 25 */ fight(35, enemies(2, 0, 0, 2), 2, 1, false, 50, spell<57>),
    /* 26 */ with(fight(20, enemies(kR, 1, 0, 3), 3, 1, false, 40, spell<80>), [](AbilityRule& r) { r.roll = 3; }),
    /* 27 */ summons(5, 45, 4, spell<41>),
    /* 28 */ summons(4, 100, 4, spell<58>),
    /* 29 */ with(summons(20, 30, 4, spell<15>), [](AbilityRule& r) { r.extra = Extra::FirstTenMinutes; }),
    /* 30 */ summons(5, 40, 4, summon<spells::summonAABA>),
    /* 31 */ summons(4, 75, 6, summon<spells::summonAOSX>),
    /* 32 */ summons(8, 45, 3, summon<spells::summonAHLX>),
    /* 33 */ with(summons(8, 100, 0, summon<spells::summonAFMX>), [](AbilityRule& r) { r.earlierToo = false; }),
    /* 34 */ with(fight(90, enemies(16, 0, 0, 3), 3, 1, false, 350, summon<spells::summonRaceUnits>),
                  [](AbilityRule& r) { r.act = Act::Summon; r.extra = Extra::ArmyLimit30; r.earlierToo = false; }),
    /* 35 */ with(summons(8, 90, -1, summon<spells::summonAGSP>),
                  [](AbilityRule& r) { r.extra = Extra::ArmyLimit30; r.earlierToo = false; }),
    /* 36 */ summons(5, 45, 3, summon<spells::summonAKLX>),
    /* 37 */ summons(3, 35, 2, summon<spells::summonAASX>),
    /* 38 */ summons(5, 40, 4, spell<14>),
    /* 39 */ summons(5, 100, 4, spell<19>),
    /* 40 */ summons(5, 100, 4, spell<79>),
    /* 41 */ with(withCount(0, 30, enemies(9, 1, 4, 1), 1, spell<53>), [](AbilityRule& r) { r.extra = Extra::OrRareCrowd; }),
    /* 42 */ with(AbilityRule{}, [](AbilityRule& r) { r.roll = 100; r.upgrade = "PROD"; r.extra = Extra::Day; r.act = Act::Weather; }),
    /* 43 */ fight(40, enemies(4, 0, 0, 3), 3, 1, true, 40, spell<54>),
    /* 44 */ fight(55, enemies(4, 0, 0, 3), 4, 1, true, 40, area<spells::inflictDiseaseAround>),
    /* 45 */ fight(50, enemies(4, 0, 0, 3), 3, 1, true, 40, spell<48>),
    /* 46 */ withCount(200, 25, {kR, 1, 1, 4, 0, 8}, 8, spell<3>),
    /* 47 */ with(withCount(2, 0, {4, 0, 1, 1, 5, 1}, 1, area<spells::harvestCorpseResources>),
                  [](AbilityRule& r) { r.upgrade = "PZOM"; r.act = Act::Free; }),
    /* 48 */ with(fight(45, {5, -1, -1, -1, 5, 3}, 3, 1, false, 30, spell<47>), [](AbilityRule& r) { r.roll = 2; r.room = 2; }),
    /* 49 */ with(withCount(2, 0, {4, -1, -1, -1, 7, 1}, 1, area<spells::harvestDebrisResources>),
                  [](AbilityRule& r) { r.act = Act::Free; }),
    /* 50 */ fight(30, enemies(4, 0, 9, 3), 2, 1, false, 40, spell<18>),
    /* 51 */ fight(50, enemies(4, 0, 3, 3), 2, 1, false, 40, spell<6>),
};
constexpr int kRuleCount = static_cast<int>(sizeof kRules / sizeof kRules[0]);
// The dispatch table names rules by their position here, counted from 1. Inserting or removing a
// row shifts every later number, so new rules belong at the end; the numbers must also fit in
// int8_t.
static_assert(kRuleCount == 51);

// Compared with the game time in milliseconds. The test is inclusive, so a time of exactly 600000
// still passes.
constexpr int32_t kFirstTenMinutes = 600000;

world::Building* asBuilding(world::GameObject& object) {
    return object.kind == world::kBuilding ? static_cast<world::Building*>(&object) : nullptr;
}

// A missing stock or an index outside 0 to 3 reads as nothing in store, so a rule that asks for a
// positive amount fails instead of reading past the four entries.
int16_t resourceOf(int side, int which) {
    const int16_t* stock = game::playerResources(side);
    return stock && which >= 0 && which < 4 ? stock[which] : 0;
}

// The side's unit count plus k below its army limit.
bool armyRoom(int side, int k) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !world::ObjectRegistry::validSide(side)) return false;
    // With a limit of 50 and k = 4, up to 45 units pass. A negative k allows an army over its
    // limit: k = -30 passes up to 79. The sum is done in 64 bits so that it cannot overflow.
    return int64_t{registry->armySize[side]} + k < registry->armyLimit[side];
}

bool heroWeak(int side) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry || !world::ObjectRegistry::validSide(side)) return false;
    const world::Unit* hero = registry->sideHero[side];
    // Strictly below half, rounded down: with a maximum of 101 the hero is weak at 49 points but
    // not at 50. A side without a hero is not weak.
    return hero && hero->hitPoints() < hero->maxHitPoints(1) / 2;
}

int16_t count(const world::GameObject& object, const Area& a) {
    const int r = a.r == kR ? state().abilitySearchRadius : a.r;
    return countAround(object, r, a.sides, a.kinds, a.hp, a.filter, a.enough);
}

int ownHp(const world::GameObject& object) { return object.hitPoints(); }

// All tests must hold, apart from the alternatives inside the main count. The look-ups come first
// and the map scans last, since a scan visits every figure in the rows it covers.
bool conditionsHold(const AbilityRule& rule, world::GameObject& object) {
    const world::Unit* unit = asUnit(object);
    const int side = object.side;
    if (rule.extra == Extra::FirstTenMinutes && now() > kFirstTenMinutes) return false;
    // A rule with a mana cost can be met by units alone; a building fails here.
    if (rule.mana > 0 && (!unit || !unit->hasMana(rule.mana))) return false;
    if (rule.upgrade && rules::hasUpgrade(side, code(rule.upgrade)) == 0) return false;
    if (rule.resource >= 0 && resourceOf(side, rule.resource) < rule.stock) return false;
    // Stock rules depend on this upgrade although their table row does not name it, because act
    // passes its level on to the routine.
    if (rule.act == Act::Stock && rules::hasUpgrade(side, code("PFAX")) == 0) return false;
    if (rule.room >= 0 && !armyRoom(side, rule.room)) return false;
    if (rule.extra == Extra::ArmyLimit30 && !armyRoom(side, -30)) return false;
    AbilityAiServices& sky = abilityAiServices();
    // Whether the world effects exist is asked first, so day and night are not queried without
    // them. Both rules then fail.
    if (rule.extra == Extra::Night && !(sky.worldEffectsExist() && sky.isNight())) return false;
    if (rule.extra == Extra::Day && !(sky.worldEffectsExist() && sky.isDay())) return false;
    if (rule.count.enough > 0) {
        const int n = count(object, rule.count);
        // Take rule 8, with many 3, few 1, exactly and hpBelow 40. One enemy with a maximum of 90
        // weighs 3 and passes. One with a maximum of 31 weighs 1 and passes only while the caster
        // has fewer than 40 points. A total of 2 fails whatever the caster's health.
        bool holds = n >= rule.many;
        if (!holds && rule.few > 0)
            holds = (rule.exactly ? n == rule.few : n >= rule.few) && ownHp(object) < rule.hpBelow;
        if (!holds && rule.extra == Extra::OrWeakHero) holds = heroWeak(side);
        // The 1 in 10000 roll comes first, so the second map scan is made only on the rare
        // success.
        if (!holds && rule.extra == Extra::OrRareCrowd) holds = rollsOne(10000) && count(object, {9, 1, 1, 4, 0, 8}) >= 8;
        if (!holds) return false;
    }
    // Required in addition to the main count: rule 2 wants friendly units of total weight 4 nearby
    // as well as enemies of weight 4.
    if (rule.second.enough > 0 && count(object, rule.second) < rule.secondMany) return false;
    return true;
}

// Nightfall with the rain stopped, requested from the host for the object.
bool sendNightfall(world::GameObject& object) {
    spells::EffectCommand request;
    request.casterId = static_cast<int16_t>(object.id);
    request.casterSide = static_cast<uint8_t>(object.side);
    // The host resolves the request. Nothing is changed here directly, and the rule counts as used
    // once the request is sent.
    request.resolveOnHost = 1;
    request.spellKey = 255;
    request.soundNumber = 0;
    request.radius = 0;
    request.casterVisual = code("EZ19");
    request.action = 4;
    request.values[0] = 0;
    request.tint = -1;
    spells::sendSpellRequest(request);
    return true;
}

// Relies on conditionsHold having passed, as it does not test mana, upgrades or stock again. The
// result says whether the action was taken, not what the routine returned.
bool act(const AbilityRule& rule, world::GameObject& object) {
    world::SpellTarget target;
    if (object.figure) {
        target.tileX = object.figure->tileX;
        target.tileY = object.figure->tileY;
    }
    target.targetObject = -1;
    switch (rule.act) {
    case Act::Use:
    case Act::Summon: {
        world::Unit* unit = asUnit(object);
        if (!unit) return false;
        // The mana is spent and sent before the routine runs, so it is paid whatever the routine
        // returns.
        unit->spendMana(rule.mana);
        net::sendUnitMana(*unit);
        // A summon gets the caster's own tile as its target; other spells get an empty target.
        rule.routine(object, spells::abilityLevel(object), rule.act == Act::Summon ? target : world::SpellTarget{});
        return true;
    }
    // Spends no mana and does not require a unit.
    case Act::Free: rule.routine(object, spells::abilityLevel(object), {}); return true;
    case Act::Power:
        if (world::Building* building = asBuilding(object)) {
            abilityAiServices().useBuildingPower(rule.power, *building);
            return true;
        }
        return false;
    case Act::Stock: spells::depleteTargetStock(object, rules::hasUpgrade(object.side, code("PFAX"))); return true;
    case Act::Weather: return sendNightfall(object);
    }
    return false;
}

// ---- the dispatch table

struct DispatchRow {
    std::vector<const char*> codes;
    // The order is the priority, as the first rule that acts ends the walk. For {-39, 50} the
    // local side tries 50 alone, other sides 39 and then 50. For {51, 0, 32} the local side stops
    // after 51, while others go on to 32.
    std::vector<int8_t> rules;  // n, -n unless local, 0 local: no
    bool earlierToo = true;
};

constexpr int8_t kLocalNo = 0;

// Built once and not changed afterwards. abilityRowOf hands out views into these vectors, so
// altering the table later would leave those views dangling.
const std::vector<DispatchRow>& dispatchTable() {
    static const std::vector<DispatchRow> rows = {
        {{"BKG0", "BKG1", "BKG2", "BKG3", "BKG4"}, {kLocalNo, 15}},
        {{"BKL0", "BKL1", "BKL2", "BKL3", "BKL4"}, {kLocalNo, 14, 42}},
        {{"BKR0", "BKR1", "BKR2", "BKR3", "BKR4"}, {kLocalNo, 16}},
        {{"BPCA", "BPMT"}, {kLocalNo, 13, 42}},
        {{"BPHE"}, {kLocalNo, 7}},
        {{"AAHA"}, {6}},
        {{"AHGB"}, {6, 26}},
        {{"ASLC", "ASOC", "ASUC", "ASWC", "ASFP"}, {kLocalNo, 34}, false},
        {{"ASPC"}, {kLocalNo, 34, 35}, false},
        {{"ASSC", "AEGX"}, {22}},
        {{"AADE"}, {kLocalNo, 38}},
        {{"ASWM", "AKGX"}, {17}},
        {{"AQSX"}, {17}, false},
        {{"AOKX"}, {kLocalNo, 31}},
        {{"ASQP"}, {kLocalNo, 31}, false},
        {{"AAAR"}, {4}},
        {{"AHGR"}, {43, 41}},
        {{"AHGW", "AEDX"}, {11, 4}},
        {{"AABX"}, {1}},
        {{"AUBX"}, {47}},
        {{"AAGX"}, {49}},
        {{"AOSX"}, {49}, false},
        {{"AFGX"}, {23}},
        {{"AGGX"}, {44, kLocalNo, 29}},
        {{"AHGX"}, {51, kLocalNo, 32}},
        {{"ALGX"}, {3}},
        {{"ARGX"}, {43, kLocalNo, 28}},
        {{"AUGX"}, {kLocalNo, 30}},
        {{"AVGX"}, {-39, 50}},
        {{"AAJX"}, {kLocalNo, 37}},
        {{"AJJX"}, {20, kLocalNo, 18}, false},
        {{"AWJX", "AWKX"}, {8}},
        {{"AIMX"}, {12, 41, 21}, false},
        {{"ALMX"}, {12, 10}},
        {{"AMMX"}, {43, 25, kLocalNo, 2}},
        {{"AUMX"}, {48}},
        {{"AENX"}, {45, -46}},
        {{"AKNX"}, {25, kLocalNo, 27, 5}},
        {{"AONX"}, {19, kLocalNo, 18, 2}},
        {{"AWNX"}, {19, kLocalNo, 18}},
        {{"ADOX"}, {24, -40}},
        {{"AEOX"}, {9, 26}},
        {{"AKOX"}, {kLocalNo, 36}},
        {{"AEPX"}, {kLocalNo, 33}, false},
    };
    return rows;
}

// Switches on the unit's timed state on every machine (514 for the one unit).
void sendTimedState(world::Unit& unit) {
    const world::Unit* units[1] = {&unit};
    const std::vector<uint8_t> payload = world::packUnitGroup(units, 1, {});
    world::unitServices().sendCommand(kTimedStateCode, payload.data(), static_cast<uint32_t>(payload.size()), true);
}

// Whether the walk of a pass decides for the object: its ability flag (a unit's request, a hero,
// a code of the dispatch table; a building's type flag), outside any building or carrier, alive.
bool takesPart(world::GameObject& object) {
    // This applies to heroes and pending requests too: a unit that is inside something or dead is
    // passed over whatever its flags say.
    if (object.inside || object.hitPoints() <= 0) return false;
    if (world::Unit* unit = asUnit(object))
        return unit->abilityRequest || unit->isHero() || (unit->figure && !abilityRowOf(unit->figure->code).empty());
    return object.kind == world::kBuilding && object.typeFlag != 0;
}

void sendRepairs(int side) {
    const world::ObjectRegistry* registry = world::objectRegistry();
    if (!registry) return;
    for (world::GameObject* o = registry->sideList(side); o; o = o->sideNext) {
        world::Building* building = asBuilding(*o);
        // A building under construction or already being repaired is skipped, so repeated passes
        // do not order the same repair twice.
        if (!building || building->underConstruction || building->repair.active) continue;
        // Repairs start below half health: with a maximum of 500, from 1 to 249 points. A building
        // at zero is left alone.
        if (building->hitPoints() <= 0 || building->hitPoints() >= building->maxHitPoints(1) / 2) continue;
        const auto payload = net::packStartRepair(net::makeRepairCommand(*building, side, false));
        world::unitServices().sendCommand(net::kStartRepairCode, payload.data(), static_cast<uint32_t>(payload.size()),
                                          true);
    }
}

// A timer not yet armed in this game is armed at the game time; whether the side's timer is due.
bool timerDue(std::array<int32_t, kAbilitySides>& timers, std::array<uint8_t, kAbilitySides>& armed, int side) {
    // An unarmed timer is set to the current time, so it is due in the same call. The function
    // does not advance a due timer: the caller must add a step, or it stays due. The side must
    // already be validated, as it indexes both arrays.
    const int32_t time = now();
    if (!armed[static_cast<size_t>(side)]) {
        armed[static_cast<size_t>(side)] = 1;
        timers[static_cast<size_t>(side)] = time;
    }
    return time >= timers[static_cast<size_t>(side)];
}

}  // namespace

// An empty result means the figure has no abilities. takesPart uses that to skip a unit, and
// decideUnitAbility then has no steps to walk.
std::span<const int8_t> abilityRowOf(rules::TypeCode figureCode) {
    const bool earlier = earlierRevision();
    for (const DispatchRow& row : dispatchTable()) {
        // Rows absent from the earlier revision are stepped over, so their codes behave there as
        // if they were not listed.
        if (earlier && !row.earlierToo) continue;
        for (const char* c : row.codes)
            if (code(c) == figureCode) return row.rules;
    }
    return {};
}

// Numbers count from 1. The roll is made before the conditions, which spares most map scans: a
// rule with roll 12 gets past it about once in 12 tries, and a random number is drawn even when
// the conditions would have failed.
bool runAbilityRule(int number, world::GameObject& object) {
    if (number < 1 || number > kRuleCount) return false;
    const AbilityRule& rule = kRules[number - 1];
    if (!rule.earlierToo && earlierRevision()) return false;
    if (rule.roll > 0 && !rollsOne(rule.roll)) return false;
    if (!conditionsHold(rule, object)) return false;
    return act(rule, object);
}

bool decideUnitAbility(world::GameObject& object) {
    const bool local = object.side == localSide();
    // Must be set before any rule runs, because searches marked kR read it from the shared state.
    // The local side looks over 13 by 13 tiles, the others over 15 by 15.
    state().abilitySearchRadius = local ? 6 : 7;
    world::Unit* unit = asUnit(object);
    // Heroes do not use the dispatch table, and they leave before the figure check below.
    if (unit && unit->isHero()) return useHeroAbilities(*unit);
    if (!object.figure) return false;
    if (local || !unit) {
        if (const world::Building* building = asBuilding(object); building && building->disabled) return false;
    } else if (unit->timedStatePending) {
        // Both flags are cleared before the command goes out, so one request is sent once. This
        // counts as the unit's ability, so no rule is tried in the same call.
        unit->timedStatePending = 0;
        unit->abilityRequest = 0;
        sendTimedState(*unit);
        return true;
    }
    // Returns at the first rule that acts, so an object uses at most one rule in a call.
    for (const int8_t step : abilityRowOf(object.figure->code)) {
        if (step == kLocalNo) {
            if (local) return false;
            continue;
        }
        if (step < 0 && local) continue;
        if (runAbilityRule(step < 0 ? -step : step, object)) return true;
    }
    return false;
}

// One pass for a side, with at most one ability used. How soon the next pass comes depends on
// whether something was used.
void useAbilitiesForPlayer(int side) {
    if (!validSide(side)) return;
    AbilityAiState& s = state();
    if (!timerDue(s.abilityTimer, s.abilityTimerArmed, side)) return;
    const int difficulty = game::playerHeader(side).aiLevel;
    // On levels 1 and 2, 19 of 20 due calls end here. The timer is not advanced, so it stays due
    // and the next call rolls again, which delays the side by about 20 calls on average.
    if ((difficulty == 1 || difficulty == 2) && !rollsOne(20)) return;
    // Must come before the walk, which may reach a hero and call useHeroAbilities.
    if (!s.heroPlansBuilt) buildHeroSpellPlans();
    bool used = false;
    if (const world::ObjectRegistry* registry = world::objectRegistry()) {
        // The walk ends with the first object that acts, so objects early in the side's list have
        // priority.
        for (world::GameObject* o = registry->sideList(side); o && !used; o = o->sideNext)
            if (takesPart(*o)) used = decideUnitAbility(*o);
    }
    // The step is added to the timer's old value, not to the current time. A timer that has fallen
    // behind therefore stays due over several calls until it catches up.
    s.abilityTimer[side] += used ? kAbilityUsedStep : kAbilityIdleStep;
}

void tickDamagedBuildingTimer(int side) {
    if (!validSide(side)) return;
    AbilityAiState& s = state();
    if (!timerDue(s.damagedBuildingTimer, s.damagedBuildingTimerArmed, side)) return;
    // The timer advances in both revisions, but repair orders go out in the earlier one alone.
    s.damagedBuildingTimer[side] += kDamagedBuildingStep;
    if (earlierRevision()) sendRepairs(side);
}

}  // namespace ai
