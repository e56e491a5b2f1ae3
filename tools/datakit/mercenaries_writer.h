#pragma once
// Writes "Mercenaries.xml": the bands for hire with up to three unit groups each.
#include <string>
#include <vector>

namespace datakit {

struct MercenaryUnitSpec {
    std::string id;    // four-letter type code
    int number = 1;
    int level = 1;
    std::string name;  // optional own name
    std::string text;
};

struct MercenarySpec {
    std::string name;
    int cost = 0;
    int rarity = 0;
    int race = 0;
    int quality = 0;
    std::vector<MercenaryUnitSpec> units;
};

std::string mercenariesXml(const std::vector<MercenarySpec>& bands);
// Writes the mercenaries archive (e.g. "English/Mercenaries.xcr") holding "Mercenaries.xml".
bool writeMercenariesArchive(const std::string& path, const std::string& xml);

}  // namespace datakit
