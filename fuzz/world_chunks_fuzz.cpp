// Feeds arbitrary bytes to the readers of the world's saved-game chunks: the id table ("SDIS")
// and an order queue ("SDOQ" with its "SDOO" orders and "SDOE" end), then writes what was read
// and reads it back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/record_list.h"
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
    return 0;
}
