#pragma once
// The treasure and item set tables of Item.cfg (sections "[TREASURES]" and "[SETS]"), copied
// out of the system archive at every game data load and kept as their rows.
#include <string>
#include <vector>

namespace rules {

bool loadItemConfigTables();
void freeItemConfigTables();
const std::vector<std::string>& treasureRows();
const std::vector<std::string>& itemSetRows();

}  // namespace rules
