#pragma once
// What the ability AI asks of the parts above it: the sky (whether the world effects run and
// whether it is night), the building powers of the control panel (which pay and act as their
// buttons do), a hero's cast and the potions of a side's hero. The default answers reach the
// control panel, the casting and the inventory (frontend/ai_ability_service_answers.cpp); tests
// install their own.
namespace world {
class Building;
class Unit;
}  // namespace world

namespace ai {

// The building powers the ability AI uses: spell 7 of the healing building, the missile volley,
// the scattered fire missiles and spell 99 of the keep.
enum class BuildingPower : unsigned char { Spell07, Missiles, Scatter, Spell99 };

class AbilityAiServices {
public:
    virtual ~AbilityAiServices() = default;
    virtual bool worldEffectsExist() const;
    virtual bool isNight() const;
    virtual bool isDay() const;
    virtual void useBuildingPower(BuildingPower power, world::Building& building);
    // The hero begins a cast of one of its spells (mode 0); false when it was refused.
    virtual bool beginCast(world::Unit& hero, int spell, int mode);
    virtual bool drinkHealingPotion(int side);
    virtual bool drinkManaPotion(int side);
};

// The installed services (the defaults when none is); null restores the defaults.
AbilityAiServices& abilityAiServices();
void setAbilityAiServices(AbilityAiServices* services);

}  // namespace ai
