/*
 * Swaps the global building type table for an empty one during a test and fills it with rows the
 * test asks for. The constructor copies the table and its count, add() appends rows, loadConfig()
 * writes and reads a temporary Building.cfg, and the destructor restores the copy. The object must
 * therefore outlive every use of the rows it made.
 */
#pragma once
// Building type rows and Building.cfg rows made for one test; the tables are given back when it
// ends.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datakit/cfg_table_writer.h"
#include "platform/files.h"
#include "rules/building_config.h"
#include "rules/type_records.h"
#include "support/temp_folder.h"

namespace testsupport {

class BuildingRows {
public:
    // Only the count is zeroed; the old rows stay in place until add() overwrites them, which is
    // why the whole table is saved and not just the used part.
    BuildingRows() {
        const rules::TypeTables& tables = rules::typeTables();
        saved_.assign(tables.buildings, tables.buildings + rules::kBuildingTypeRows);
        savedCount_ = tables.buildingCount;
        rules::typeTables().buildingCount = 0;
    }
    // The configuration tables are freed even if loadConfig() was not called.
    ~BuildingRows() {
        rules::TypeTables& tables = rules::typeTables();
        std::copy(saved_.begin(), saved_.end(), tables.buildings);
        tables.buildingCount = savedCount_;
        rules::freeBuildingTables();
    }
    // A second copy would restore the table twice, possibly over rows still in use.
    BuildingRows(const BuildingRows&) = delete;
    BuildingRows& operator=(const BuildingRows&) = delete;

    // A type row of w x h solid cells.
    rules::BuildingType& add(const char* code, int w, int h) {
        rules::TypeTables& tables = rules::typeTables();
        // The count before the call becomes the row index, so the first type added is row 0. The
        // slot is reset next, since it still holds an old row.
        rules::BuildingType& row = tables.buildings[tables.buildingCount++];
        row = rules::BuildingType{};
        row.code = rules::makeTypeCode(code);
        row.footprint.width = static_cast<uint8_t>(w);
        row.footprint.height = static_cast<uint8_t>(h);
        return row;
    }
    // Building.cfg with a row for each code; those of `garrisoned` hold two units.
    bool loadConfig(const std::vector<std::string>& codes, const std::vector<std::string>& garrisoned) {
        std::vector<std::string> rows;
        for (const std::string& code : codes) {
            datakit::BuildingCfgRow row;
            row.code = code;
            row.races = "H";
            row.name = code;
            if (std::find(garrisoned.begin(), garrisoned.end(), code) != garrisoned.end()) row.garrison = '2';
            rows.push_back(datakit::buildingCfgRow(row));
        }
        // The sections a test does not need are written too, but empty.
        const std::string content = datakit::cfgFileContent(
            {{"[BUILDINGS]", rows}, {"[HEADINGS]", {"    Buildings"}}, {"[LIST]", {}}, {"[RULES]", {}},
             {"[PRODUCTION]", {}}, {"[CONSTRUCTION]", {}}, {"[DEPENDENCIES]", {}}});
        auto file = platform::Stream::open(folder_.write("Building.cfg", content), "r");
        // False if the file cannot be opened or the table reader refuses it.
        return file && rules::readBuildingTable(file.get());
    }

private:
    TempFolder folder_;
    std::vector<rules::BuildingType> saved_;
    uint16_t savedCount_ = 0;
};

}  // namespace testsupport
