// Spell costs and mana gifts.
#include "world/unit_mana.h"

#include <algorithm>

#include "core/settings.h"
#include "game/game_setup.h"
#include "rules/item_table.h"
#include "rules/side_hero_record.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/unit_services.h"
#include "world/world_state.h"

namespace world {

namespace {
constexpr int kManaCostBonus = 36;
constexpr int kCastSpellPower = 98;
constexpr int kWornSlots = 7;
}

// At least a quarter of the cost remains: a cost of 40 with a reduction of 90 gives 40 * 25 / 100
// = 10. Integer division rounds down, so a cost of 3 at 50 becomes 1.
int reducedManaCost(int baseCost, int reductionPercent) {
    return baseCost * std::max(100 - reductionPercent, 25) / 100;
}

int spellManaCost(const Unit& unit, int spell) {
    UnitServices& services = unitServices();
    int reduction = services.strongestEffect(unit, kManaCostBonus);
    // The two reductions add up before the floor applies, so 50 from effects and 40 from the side
    // count as 90 and leave a quarter of the cost.
    if (unit.isHero()) reduction += services.bonusSum(unit.side, kManaCostBonus);
    return reducedManaCost(services.spellBaseManaCost(spell), reduction);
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

bool castItemSpells(Unit& hero) {
    UnitServices& services = unitServices();
    // The dice below are local rolls, so a machine that does not both own the side and control the
    // hero must stop here.
    if (hero.side != services.localSide() || !services.controlsUnit(hero)) return false;
    if (hero.world().registry().livingHero(hero.side) != &hero) return false;
    if (core::advancedOptions().noItems || hero.castCooldownEnd != 0) return false;
    const rules::SideHeroRecord& record = rules::sideHeroRecord(hero.side);
    bool cast = false;
    for (int slot = 0; slot < kWornSlots; ++slot) {
        const rules::ItemRecord* item = rules::itemTable().item(record.equipment[slot].itemIndex());
        if (!item) continue;
        for (int p = 0; p < rules::ItemRecord::kPowers; ++p) {
            if (item->powerKinds[p] != kCastSpellPower) continue;
            // Each power rolls its own die, so one item can cast several spells in a strike. With
            // a chance of 30, a roll of 29 casts and a roll of 30 does not.
            if (services.localRoll(1, 100) >= item->powerChances[p]) continue;
            services.executeSpell(hero, item->powerData[p], item->powerLevels[p], hero.castTarget, false);
            cast = true;
        }
    }
    return cast;
}

}  // namespace world
