/*
 * Holds the rows of two Item.cfg sections in module-level vectors; loading empties both first, so
 * a reload replaces the rows instead of doubling them, and a file that cannot be opened leaves
 * both empty.
 */
#include "rules/item_config.h"

#include "rules/cfg_table_file.h"

namespace rules {

namespace {
std::vector<std::string> treasures;
std::vector<std::string> sets;
}  // namespace

bool loadItemConfigTables() {
    freeItemConfigTables();
    CfgTempFile file;
    if (!file.open("Item.cfg")) return false;
    forEachCfgRow(file.stream(), "[TREASURES]", [](const char* line, int) { treasures.emplace_back(line); });
    forEachCfgRow(file.stream(), "[SETS]", [](const char* line, int) { sets.emplace_back(line); });
    return true;
}

void freeItemConfigTables() {
    treasures.clear();
    sets.clear();
}

const std::vector<std::string>& treasureRows() { return treasures; }
const std::vector<std::string>& itemSetRows() { return sets; }

}  // namespace rules
