// A building's garrison, its combat records and the tower's target and fire.
// Bodies to be filled: garrison, combat records and tower defence.
#include "rules/combat_rule.h"
#include "world/building.h"

namespace world {

int16_t shotIntervalOfClass(int) { return 6000; }
int hitChanceOfArmour(int) { return 10; }

int16_t Building::garrisonCapacity(bool) const { return 0; }
void Building::garrisonUnit(Unit&) {}
void Building::sendEjectGarrison(int, int) {}
void Building::ungarrisonUnit(int, int, Unit&) {}
int16_t Building::buildingArmour(int) const { return stats.baseCombat; }
int16_t Building::fireRate(bool) const { return stats.fireRateClass; }
void Building::refreshShotInterval() { shotInterval = shotIntervalOfClass(fireRate(true)); }
void Building::setTowerTarget(int32_t, int) {}
void Building::stopTowerAttack() {}
GameObject* Building::heldTowerTarget() const { return nullptr; }
void Building::pickTowerTarget() {}
void Building::fireAtTarget(int, int32_t) {}
void Building::launchMissile(GameObject&) {}
void Building::setLaunchSlot(int, const int32_t*, int16_t) {}
int Building::hitChance(const GameObject&) const { return 10; }
void Building::towerTick(int32_t) {}

void Building::defenceTable(rules::DefenceTable& table, int) const { table = rules::DefenceTable{}; }
void Building::armourRecord(int16_t* out, int) const {
    for (int i = 0; i < 5; ++i) out[i] = stats.armourValues[i];
}
void Building::attackRecord(int16_t* out, int) const {
    for (int i = 0; i < 3; ++i) out[i] = stats.attackValues[i];
}
void Building::fillCombatant(rules::Combatant& out) const {
    out = rules::Combatant{};
    out.building = true;
    out.id = id;
    out.side = side;
}

}  // namespace world
