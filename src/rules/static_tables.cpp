// Interim static rule tables.
#include "rules/static_tables.h"

namespace rules {

bool loadDisplayNames() { return true; }
void freeDisplayNames() {}
bool loadAttitudeProfiles() { return true; }
void freeHelpTexts() {}
void freeArmyConfigTables() {}
void freeArmyConfigLastTable() {}
void freeItemConfigTables() {}

}  // namespace rules
