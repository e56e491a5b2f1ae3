// Feeds arbitrary bytes to the readers of the world's saved-game chunks: the id table ("SDIS"),
// an order queue ("SDOQ" with its "SDOO" orders and "SDOE" end) and a unit's record ("SDAA",
// "SSPC" timed effects, its queue), then writes what was read and reads it back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/record_list.h"
#include "world/unit.h"
#include "world/unit_record.h"
#include "world/world_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static world::WorldState* world = new world::WorldState();
    {
        platform::ByteReader in(data, size);
        if (world->registry().readIdTable(in)) {
            for (int side = 0; side < world::kSideCount; ++side) {
                const int32_t id = world->registry().nextFreeId(side);
                if (id != -1 && (id < side * 2000 || id >= side * 2000 + 2000)) __builtin_trap();
            }
            world->registry().recomputeNextIds();
        }
    }
    world::RecordList queue;
    platform::ByteReader in(data, size);
    queue.readRecordListChunk(in);
    queue.resolveOrderTargets(world->registry());
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    queue.writeRecordListChunk(out);
    world::RecordList again;
    platform::ByteReader back(bytes.data(), bytes.size());
    if (!again.readRecordListChunk(back) || again.count() != queue.count()) __builtin_trap();

    // A unit's chunks; the world has no map, so only records without steps are taken.
    static world::Unit* unit = new world::Unit(*world);
    {
        platform::ByteReader unitIn(data, size);
        world::readUnitChunks(*unit, unitIn);
        world->registry().resumeAfterLoad.clear();
    }
    // A payload at the start, checked against a 64 x 64 map: what passes the check is written,
    // read back and passes again unchanged.
    world::UnitRecord record;
    platform::ByteReader payloadIn(data, size);
    if (world::readUnitRecordPayload(payloadIn, record) && world::checkUnitRecord(record, 64, 64)) {
        std::vector<uint8_t> first;
        platform::ByteWriter firstOut(first);
        world::writeUnitRecordPayload(firstOut, record);
        world::UnitRecord reread;
        platform::ByteReader rereadIn(first.data(), first.size());
        if (!world::readUnitRecordPayload(rereadIn, reread) || !world::checkUnitRecord(reread, 64, 64))
            __builtin_trap();
        std::vector<uint8_t> second;
        platform::ByteWriter secondOut(second);
        world::writeUnitRecordPayload(secondOut, reread);
        if (first != second) __builtin_trap();
    }
    return 0;
}
