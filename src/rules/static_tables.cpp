// Interim static rule tables.
#include "rules/static_tables.h"

namespace rules {

bool loadDisplayNames() { return true; }
void freeDisplayNames() {}
void loadSpecialSkills() {}
bool loadAttitudeProfiles() { return true; }
bool loadItems() { return true; }
bool loadMercenaries() { return true; }
void freeHelpTexts() {}
void freeArmyConfigTables() {}
void freeArmyConfigLastTable() {}
void freeItemConfigTables() {}

}  // namespace rules
