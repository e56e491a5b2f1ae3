// Feeds arbitrary bytes to the readers of the building records. The first byte picks the reader:
// 0 a saved building ("SDAB", its offer and queue) read into a building, 1 a building figure
// ("SDSB") and a flame ("SBFR"), 2 a scenario building ("BLDH"). What a reader takes is written
// again, read back and must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/type_records.h"
#include "world/building.h"
#include "world/unit_order_helpers.h"
#include "world/building_records.h"
#include "world/figures/figure.h"
#include "world/world_state.h"

namespace {

template <typename Record, typename Read, typename Write>
void roundTrip(const Record& record, Read read, Write write) {
    std::vector<uint8_t> first;
    platform::ByteWriter out(first);
    write(out, record);
    Record again;
    platform::ByteReader in(first.data(), first.size());
    if (!read(in, again)) __builtin_trap();
    std::vector<uint8_t> second;
    platform::ByteWriter out2(second);
    write(out2, again);
    if (first != second) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world::WorldState* world = [] {
        rules::TypeTables& tables = rules::typeTables();
        tables.buildingCount = 2;
        tables.buildings[0].code = rules::makeTypeCode("BHBA");
        tables.buildings[1].code = rules::makeTypeCode("BRGM");
        return new world::WorldState();
    }();
    if (size < 1) return 0;
    platform::ByteReader in(data + 1, size - 1);
    switch (data[0]) {
    case 0: {
        static world::BuildingFigure* figure = new world::BuildingFigure();
        static world::Building* building = new world::Building(*world);
        building->figure = figure;
        if (world::readBuildingChunks(*building, in)) {
            if (building->garrisonCount < -1 || building->garrisonCount > world::kWorkerLimit) __builtin_trap();
            std::vector<uint8_t> first;
            platform::ByteWriter out(first);
            building->save(out);
            platform::ByteReader back(first.data(), first.size());
            if (!world::readBuildingChunks(*building, back)) __builtin_trap();
            std::vector<uint8_t> second;
            platform::ByteWriter out2(second);
            building->save(out2);
            if (first != second) __builtin_trap();
        }
        building->productionQueue.clearRecordList();
        building->quest.offer.reset();
        break;
    }
    case 1: {
        world::BuildingFigureRecord figure;
        if (world::readBuildingFigureRecord(in, figure))
            roundTrip(figure, world::readBuildingFigureRecord, world::writeBuildingFigureRecord);
        world::FlameRecord flame;
        if (world::readFlameRecord(in, flame)) roundTrip(flame, world::readFlameRecord, world::writeFlameRecord);
        break;
    }
    case 2: {
        world::ScenarioBuildingRecord record;
        if (world::readScenarioBuildingRecord(in, record))
            roundTrip(record, world::readScenarioBuildingRecord, world::writeScenarioBuildingRecord);
        break;
    }
    default: break;
    }
    return 0;
}
