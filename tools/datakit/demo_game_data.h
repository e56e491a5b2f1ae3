#pragma once
// The game database of the demo installation: two races (each with worker, melee and ranged
// units, a hero, keep levels, barracks, a resource building and a tower), neutral creatures,
// a feature pack, a terrain pack and an effect pack, Army.cfg, Building.cfg and Item.cfg in
// the system archive, and the language folder's Help.cfg and Names35.cfg.
#include "datakit/archive_writer.h"
#include "world/unit_stats.h"

#include <string>
#include <vector>

namespace datakit {

// The entries that the demo's system archive "Assets\Data\System35.xcr" holds for the game
// database (a builder that adds entries of its own writes them together).
std::vector<ArchiveEntrySource> demoSystemArchiveEntries();
// Writes everything above into an installation folder (created beforehand); false on failure.
bool writeDemoGameData(const std::string& installFolder);
// The row of a building code in the demo Building.cfg (the building type table's row once the
// game data is loaded); -1 for a code the demo set does not have.
int demoBuildingRow(const std::string& code);
// The statistics block of an ordinary demo unit of a side at a level, as a scenario stores it:
// its unit table row, hit points, damage and range from the demo tables; typeIndex -1 for a code
// the demo set does not have.
world::UnitStats demoUnitStats(const std::string& code, int side, int level);

}  // namespace datakit
