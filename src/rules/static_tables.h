#pragma once
// The static rule tables that start-up loads and shut-down frees.
//
// Interim: until the game database is built these load nothing and succeed.

namespace rules {

bool loadDisplayNames();
void freeDisplayNames();
bool loadAttitudeProfiles();
void freeHelpTexts();
void freeArmyConfigTables();       // the two tables freed first
void freeArmyConfigLastTable();    // the third one
void freeItemConfigTables();       // treasure and item set tables

}  // namespace rules
