#pragma once
// Writes the packs of the game database: the ".ARM", ".BUI" and ".FEA" type records and the XML
// descriptions of side, feature, terrain and effect packs.
#include "rules/type_records.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datakit {

std::vector<uint8_t> armyTypeBytes(const rules::ArmyType& type);
std::vector<uint8_t> buildingTypeBytes(const rules::BuildingType& type);
std::vector<uint8_t> featureTypeBytes(const rules::FeatureType& type);
// A footprint of width x height tiles, every cell occupied.
rules::Footprint solidFootprint(int width, int height);

// (element, name, id) children of a side pack's "Side" element.
struct PackItem {
    std::string element;
    std::string name;
    std::string id;
};
std::string sidePackXml(const std::string& sideName, const std::vector<PackItem>& items);

struct FeatureItem {
    std::string name;
    std::string id;
    int delay = 100;
    int frame1 = 0;
    int icon = 0;
};
std::string featurePackXml(const std::string& packName, const std::vector<FeatureItem>& features);

// Terrain children in order: ("Group", type, name), ("SubGroup", type, name) or a tile.
struct TerrainItem {
    std::string element;  // "Group", "SubGroup", "Tile"
    int type = 0;
    std::string name;
    std::string id, palette = "default", edge = "0,0,0,0,0,0,0,0", smooth = "no", useInSmooth = "no", big = "no";
};
std::string terrainPackXml(const std::vector<TerrainItem>& items);

// ("Missile" or "Effect", id) in order.
std::string effectPackXml(const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace datakit
