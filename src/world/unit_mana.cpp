// Spell costs and mana gifts.
#include "world/unit_mana.h"

#include <algorithm>

#include "spells/spell_table.h"
#include "world/unit.h"
#include "world/unit_services.h"

namespace world {

namespace {
constexpr int kManaCostBonus = 36;
}

int reducedManaCost(int baseCost, int reductionPercent) {
    return baseCost * std::max(100 - reductionPercent, 25) / 100;
}

int spellManaCost(const Unit& unit, int spell) {
    UnitServices& services = unitServices();
    int reduction = services.strongestEffect(unit, kManaCostBonus);
    if (unit.isHero()) reduction += services.bonusSum(unit.side, kManaCostBonus);
    return reducedManaCost(spells::spellBaseManaCost(spell), reduction);
}

void addMana(Unit& unit, int amount, bool alsoMaximum) {
    UnitServices& services = unitServices();
    if (unit.isHero()) {
        services.setHeroMana(unit.side, services.heroMana(unit.side) + amount);
        if (alsoMaximum) services.setHeroMaxMana(unit.side, services.heroMaxMana(unit.side) + amount);
        return;
    }
    unit.mana = static_cast<int16_t>(unit.mana + amount);
    if (alsoMaximum) unit.maxMana = static_cast<int16_t>(unit.maxMana + amount);
}

}  // namespace world
