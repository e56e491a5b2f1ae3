// The ability AI's neighbours: the sky of the world effects, the building powers of the control
// panel, the casting front and the inventory's potions.
#include "ai/ability_ai_services.h"

#include "ui/building_card_actions.h"
#include "ui/inventory_window.h"
#include "ui/spell_casting.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/unit.h"

namespace ai {
namespace {
// Answers the calls while nothing is installed. It has static lifetime, so a reference to it stays
// valid.
AbilityAiServices defaults;
AbilityAiServices* installed = nullptr;
}  // namespace

bool AbilityAiServices::worldEffectsExist() const { return view::worldEffects() != nullptr; }

// Without world effects both this and isDay answer false, so a caller can't take "not night" to
// mean day.
bool AbilityAiServices::isNight() const {
    const view::WorldEffects* effects = view::worldEffects();
    return effects && effects->dayNight().isNight();
}

bool AbilityAiServices::isDay() const {
    const view::WorldEffects* effects = view::worldEffects();
    return effects && effects->dayNight().isDay();
}

// A power outside the four cases is ignored.
void AbilityAiServices::useBuildingPower(BuildingPower power, world::Building& building) {
    switch (power) {
    case BuildingPower::Spell07: ui::useBPHAbility(building); break;
    case BuildingPower::Missiles: ui::useBPCAAbility(building); break;
    case BuildingPower::Scatter: ui::useBKLAbility(building); break;
    case BuildingPower::Spell99: ui::useBKGAbility(building); break;
    }
}

bool AbilityAiServices::beginCast(world::Unit& hero, int spell, int) { return ui::beginCast(&hero, spell, nullptr); }
bool AbilityAiServices::drinkHealingPotion(int side) { return ui::drinkHealingPotion(side); }
bool AbilityAiServices::drinkManaPotion(int side) { return ui::drinkManaPotion(side); }

// The choice is made on each call, so a new installation takes effect at the next call. A
// reference kept from earlier still names the old object.
AbilityAiServices& abilityAiServices() { return installed ? *installed : defaults; }
// Stores only the pointer: the caller keeps ownership and must keep the object alive while it is
// installed. Null brings the defaults back.
void setAbilityAiServices(AbilityAiServices* services) { installed = services; }

}  // namespace ai
