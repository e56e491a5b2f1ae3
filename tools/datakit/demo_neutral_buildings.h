#pragma once
// The neutral buildings of the demo set: a lair that sends out creatures ("BLBM", with its lair
// flag), a trading post that sells items ("BMSH", with its shop flag), a gold mine ("BRG1", a
// resource building of "G") and the quest site ("BQST", with its quest flag), the resource sites
// of the random maps (three sizes of each resource), a few temples and a second quest building
// ("BZMA"), with their type rows, sprites and Building.cfg rows, kept in the neutral side's
// archive.
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/cfg_table_writer.h"
#include "datakit/pack_writer.h"

namespace datakit {

struct DemoNeutralBuilding {
    const char* code;
    const char* name;
    int size;  // square footprint
    int hitPoints;
    bool lair;
    bool shop;
    char category = '-';  // the resource letter of a resource building
    bool questSite = false;
};

const std::vector<DemoNeutralBuilding>& demoNeutralBuildings();
// Their Building.cfg rows (no race builds them).
std::vector<BuildingCfgRow> demoNeutralBuildingRows();
// Adds their type rows and sprites to the neutral archive's entries and their pack items.
void addDemoNeutralBuildings(std::vector<ArchiveEntrySource>& entries, std::vector<PackItem>& items);

}  // namespace datakit
