// The ability routines: a unit's ability key, a building's power and the computer player run the
// spells' effect routines as a cast does, with the ability's power as the level, and the unit
// abilities of their own with that power (the summons at the given tile).
#include <utility>

#include "spells/spell_effects.h"
#include "spells/unit_abilities.h"
#include "ui/card_services.h"
#include "world/figures/figure.h"
#include "world/spell_target.h"

namespace ui {
namespace {

using R = AbilityRoutine;

// The spell whose routine an ability runs; -1 for the unit abilities of their own.
int abilitySpell(AbilityRoutine routine) {
    static constexpr std::pair<AbilityRoutine, int> spells[] = {
        {R::castSpell01, 1},   {R::castSpell03, 3},   {R::castSpell04, 4},   {R::castSpell06, 6},
        {R::castSpell14, 14},  {R::castSpell15, 15},  {R::castSpell18, 18},  {R::castSpell19, 19},
        {R::castSpell22, 22},  {R::castSpell26, 26},  {R::castSpell31, 31},  {R::castSpell32, 32},
        {R::castSpell36, 36},  {R::castSpell41, 41},  {R::castSpell45, 45},  {R::castSpell47, 47},
        {R::castSpell48, 48},  {R::castSpell52, 52},  {R::castSpell53, 53},  {R::castSpell54, 54},
        {R::castSpell56, 56},  {R::castSpell57, 57},  {R::castSpell58, 58},  {R::castSpell73, 73},
        {R::castSpell75, 75},  {R::castSpell79, 79},  {R::castSpell80, 80},  {R::castSpell85, 85},
        {R::castSpell87, 87},  {R::castSpell98, 98},  {R::castSpell99, 99},  {R::castSpell101, 101},
        // The abilities named by their visual are spells 7 and 59.
        {R::abilityEffectEZ11, 7}, {R::abilityEffectEZ32, 59},
    };
    for (const auto& [r, id] : spells)
        if (r == routine) return id;
    return -1;
}

using AreaAbility = bool (*)(world::GameObject&, int);
using SummonAbility = bool (*)(world::GameObject&, int, int, int, int);

AreaAbility areaAbility(AbilityRoutine routine) {
    switch (routine) {
    case R::castSpell210: return spells::castSpell210;
    case R::castSpell211: return spells::castSpell211;
    case R::inflictDiseaseAround: return spells::inflictDiseaseAround;
    case R::grantBonus24Effect: return spells::grantBonus24Effect;
    case R::raiseUnitsFromCorpses: return spells::raiseUnitsFromCorpses;
    case R::scatterEffectMissiles: return spells::scatterEffectMissiles;
    case R::depleteTargetStock: return spells::depleteTargetStock;
    case R::harvestCorpseResources: return spells::harvestCorpseResources;
    case R::harvestDebrisResources: return spells::harvestDebrisResources;
    default: return nullptr;
    }
}

// The keys' summonAAGX and summonAABX are the race summons of one unit and of eight.
SummonAbility summonAbility(AbilityRoutine routine) {
    switch (routine) {
    case R::summonAABA: return spells::summonAABA;
    case R::summonAKLX: return spells::summonAKLX;
    case R::summonAOSX: return spells::summonAOSX;
    case R::summonAHLX: return spells::summonAHLX;
    case R::summonAFMX: return spells::summonAFMX;
    case R::summonRaceUnits: return spells::summonRaceUnits;
    case R::summonAAGX: return spells::summonOneRaceUnit;
    case R::summonAABX: return spells::summonEightRaceUnits;
    case R::summonAGSP: return spells::summonAGSP;
    case R::summonAASX: return spells::summonAASX;
    default: return nullptr;
    }
}

void run(AbilityRoutine routine, world::GameObject* user, int power, const world::SpellTarget& target) {
    if (!user) return;
    if (AreaAbility ability = areaAbility(routine)) {
        ability(*user, power);
        return;
    }
    if (SummonAbility summon = summonAbility(routine)) {
        // Without a tile the summon appears at the user's own.
        const bool placed = target.targetObject == -1;
        const int x = placed ? target.tileX : (user->figure ? user->figure->tileX : 0);
        const int y = placed ? target.tileY : (user->figure ? user->figure->tileY : 0);
        summon(*user, power, x, y, -1);
        return;
    }
    const int id = abilitySpell(routine);
    if (spells::SpellRoutine effect = id >= 0 ? spells::spellEffect(id) : nullptr) effect(*user, power, target);
}

}  // namespace

void CardServices::runAbility(AbilityRoutine routine, world::GameObject* user, int power) {
    run(routine, user, power, {});
}

void CardServices::runSummon(AbilityRoutine routine, world::GameObject* user, int tileX, int tileY, int power) {
    world::SpellTarget target;
    target.tileX = static_cast<int16_t>(tileX);
    target.tileY = static_cast<int16_t>(tileY);
    target.targetObject = -1;
    run(routine, user, power, target);
}

}  // namespace ui
