// The keys of the game screen.
#include "ui/game_keys.h"

namespace ui {

bool handleGameKey(int32_t /*key*/) { return false; }
bool abilityKeyPressed(int32_t /*key*/) { return false; }
bool runAbilityKey(int /*i*/) { return false; }
int abilityPower(int level) { return (level + 1) / 5 + 1; }
world::Unit* findAbilityUser(rules::TypeCode /*code*/, int /*mana*/, bool /*selectionOnly*/) { return nullptr; }
world::Building* findAbilityBuilding(rules::TypeCode /*code*/) { return nullptr; }
void nextRecruitBuilding(bool /*withRally*/) {}
void previousRecruitBuilding(bool /*withRally*/) {}

}  // namespace ui
