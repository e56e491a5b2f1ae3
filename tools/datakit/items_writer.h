#pragma once
// Writes "Items.xml": the top-level elements "Items" (items with their image, data and powers)
// and "Sets" (item sets).
#include <string>
#include <vector>

namespace datakit {

struct ItemPowerSpec {
    int id = 0;              // power slot 0-2
    std::string type;        // power word, e.g. "combat"
    int data = 0;
    int level = 0;
    int chance = 0;
    std::string text;        // own text; empty: the game generates it
};

struct ItemSpec {
    std::string name;
    std::string description;
    int iconRow = 0;
    int iconColumn = 0;
    int value = 1;
    int rarity = 0;
    std::string level = "minor";  // minor, lesser, greater, cursed, artifact, set
    std::vector<ItemPowerSpec> powers;
};

struct ItemSetSpec {
    std::string name;
    ItemPowerSpec power;
    std::vector<int> members;  // item ids
};

std::string itemsXml(const std::vector<ItemSpec>& items, const std::vector<ItemSetSpec>& sets);
// Writes the items archive (e.g. "English/Items35.xcr") holding "Items.xml".
bool writeItemsArchive(const std::string& path, const std::string& xml);

// XML text with the five special characters escaped.
std::string xmlEscaped(const std::string& text);

}  // namespace datakit
