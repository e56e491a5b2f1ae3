/*
 * One static table of neutral buildings feeds two outputs that have to agree: the Building.cfg
 * rows, and the archive entries with their pack items. Both functions walk the table in its order,
 * so a building added there reaches all of them. The code string joins the parts: it is the row's
 * code, the stem of the ".BUI" entry, the pack item's code and the key given to the sprite writer.
 * The adder appends to the caller's lists and clears neither.
 */
#include "datakit/demo_neutral_buildings.h"

#include <cstring>

#include "datakit/building_sprite_writer.h"
#include "rules/type_records.h"

namespace datakit {

const std::vector<DemoNeutralBuilding>& demoNeutralBuildings() {
    // Fields go by position. A row of six values takes category '-' and questSite false from the
    // struct's defaults, so a row that sets questSite has to spell out the '-' first, as "BQST"
    // does.
    static const std::vector<DemoNeutralBuilding> buildings = {
        {"BLBM", "Bone Mound", 3, 900, true, false},
        {"BMSH", "Trading Post", 3, 700, false, true},
        {"BRG1", "Gold Mine", 3, 900, false, false, 'G'},
        {"BQST", "Quest Site", 2, 800, false, false, '-', true},
        // The other resource sites of the random maps: three sizes of each resource (the digit
        // 0, 1, 2 the small, middle and large one).
        {"BRG0", "Gold Seam", 3, 900, false, false, 'G'},
        {"BRG2", "Gold Lode", 3, 900, false, false, 'G'},
        {"BRM0", "Stone Pit", 3, 900, false, false, 'M'},
        {"BRM1", "Quarry", 3, 900, false, false, 'M'},
        {"BRM2", "Great Quarry", 3, 900, false, false, 'M'},
        {"BRS0", "Sulphur Pool", 3, 900, false, false, 'S'},
        {"BRS1", "Sulphur Spring", 3, 900, false, false, 'S'},
        {"BRS2", "Sulphur Vent", 3, 900, false, false, 'S'},
        {"BRC0", "Crystal Shard", 3, 900, false, false, 'C'},
        {"BRC1", "Crystal Cluster", 3, 900, false, false, 'C'},
        {"BRC2", "Crystal Spire", 3, 900, false, false, 'C'},
        // Neutral temples and the second quest building of the random maps.
        {"BTCE", "Harvest Temple", 3, 1000, false, false},
        {"BTIN", "Moon Temple", 3, 1000, false, false},
        {"BTDR", "Dragon Temple", 3, 1000, false, false},
        {"BTEL", "Elder Temple", 3, 1000, false, false},
        {"BSFG", "Forge Shrine", 3, 1000, false, false},
        {"BZMA", "Sage's Tower", 3, 800, false, false},
    };
    return buildings;
}

std::vector<BuildingCfgRow> demoNeutralBuildingRows() {
    std::vector<BuildingCfgRow> rows;
    for (const DemoNeutralBuilding& b : demoNeutralBuildings()) {
        BuildingCfgRow row;
        row.code = b.code;
        row.races = std::string(20, '-');
        row.flag142 = b.lair ? 'X' : '-';
        row.shop = b.shop ? 'X' : '-';
        row.category = b.category;
        row.questSite = b.questSite ? 'X' : '-';
        row.name = b.name;
        rows.push_back(row);
    }
    return rows;
}

void addDemoNeutralBuildings(std::vector<ArchiveEntrySource>& entries, std::vector<PackItem>& items) {
    for (const DemoNeutralBuilding& b : demoNeutralBuildings()) {
        rules::BuildingType type;
        // A name longer than the field is cut instead of running over its end.
        std::strncpy(type.name, b.name, sizeof type.name - 1);
        type.buildTime = 60;
        // The field holds 16 bits, so hit points in the table must stay at or below 32767.
        type.baseStats[rules::kHitPoints] = static_cast<int16_t>(b.hitPoints);
        type.baseStats[rules::kSightClass] = 6;
        // The sprites below get the same size, so picture and covered ground match.
        type.footprint = solidFootprint(b.size, b.size);
        type.footprint2 = type.footprint;
        type.figureValue150 = 1;
        ArchiveEntrySource source;
        source.name = std::string(b.code) + ".BUI";
        source.data = buildingTypeBytes(type);
        entries.push_back(std::move(source));
        items.push_back({"Building", b.name, b.code});
        for (ArchiveEntrySource& sprite : demoBuildingSpriteEntries(b.code, b.size, b.size, false))
            entries.push_back(std::move(sprite));
    }
}

}  // namespace datakit
