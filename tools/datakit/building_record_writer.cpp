/*
 * Builds building records as byte vectors for tests and demo data. Each builder fills a record
 * struct, passes it to a writer from the world code over a ByteWriter on a local vector, and
 * returns that vector. The statistics from demoBuildingStats are meant to be handed to the
 * scenario and figure builders, and nothing is shared between calls.
 */
#include "datakit/building_record_writer.h"

#include <algorithm>

#include "rules/type_code.h"
#include "world/building_records.h"
#include "world/record_list.h"

namespace datakit {

world::BuildingStats demoBuildingStats(int typeRow, int player, int hitPoints) {
    world::BuildingStats stats;
    stats.typeRow = static_cast<int16_t>(typeRow);
    stats.player = static_cast<int16_t>(player);
    stats.maxHp = stats.hp = static_cast<int16_t>(hitPoints);
    stats.sightClass = 8;
    return stats;
}

std::vector<uint8_t> scenarioBuildingBytes(const std::string& code, int tileX, int tileY,
                                           const world::BuildingStats& stats) {
    world::ScenarioBuildingRecord record;
    record.code = rules::makeTypeCode(code.c_str());
    // Turns a tile into the pixel at its centre, with tiles of 32 x 24 pixels: tile (3, 2) gives 3
    // * 32 + 16 = 112 and 2 * 24 + 12 = 60.
    record.pixelX = tileX * 32 + 16;
    record.pixelY = tileY * 24 + 12;
    record.stats = stats;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeScenarioBuildingRecord(out, record);
    return bytes;
}

std::vector<uint8_t> savedBuildingBytes(int32_t id, int side, const std::vector<int16_t>& garrison) {
    world::BuildingSaveRecord record;
    record.id = id;
    record.side = record.ownerSide = static_cast<int16_t>(side);
    // At most four ids are kept, and the same count limits the copy below: six ids store the first
    // four, an empty list stores none.
    record.garrisonCount = static_cast<int16_t>(std::min<size_t>(garrison.size(), 4));
    std::copy_n(garrison.begin(), record.garrisonCount, record.garrison);
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeChunkHead(out, world::kBuildingRecordTag, world::kBuildingRecordSize);
    world::writeBuildingRecordPayload(out, record);
    // Written straight after the record into the same buffer; the list has had nothing added to
    // it.
    world::RecordList queue;
    queue.writeRecordListChunk(out);
    return bytes;
}

std::vector<uint8_t> buildingFigureBytes(const std::string& code, int side, const world::BuildingStats& stats) {
    world::BuildingFigureRecord figure;
    figure.code = rules::makeTypeCode(code.c_str());
    figure.ownerSide = side;
    figure.stats = stats;
    figure.everSeen = 1;
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    world::writeBuildingFigureRecord(out, figure);
    world::writeFlameRecord(out, world::FlameRecord{0, rules::makeTypeCode("EF01"), 7});
    return bytes;
}

}  // namespace datakit
