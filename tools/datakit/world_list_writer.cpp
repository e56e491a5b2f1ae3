/*
 * Builds three kinds of saved-game chunk in memory, each by appending to a fresh vector through a
 * byte writer. The order of the writes is the layout: fields go out singly, with explicit zeros
 * for the gaps, so the padding of the spec structs never reaches the bytes. The two list chunks
 * share a chunk head and a list head, while the marker chunk follows its head with a fixed row of
 * groups.
 */
#include "datakit/world_list_writer.h"

#include "platform/byte_io.h"
#include "world/save_chunk.h"

namespace datakit {

namespace {

void head(platform::ByteWriter& out, const char (&tag)[5], uint32_t size) {
    world::writeChunkHead(out, world::chunkTag(tag), size);
}

// Takes 12 bytes with its zeros, the 12 that both list chunks count in their size.
void listHead(platform::ByteWriter& out, uint8_t built, int32_t nextRun, uint16_t count) {
    out.u8(built);
    out.zeros(3);
    out.i32(nextRun);
    out.u16(count);
    out.zeros(2);
}

}  // namespace

std::vector<uint8_t> activityChunkBytes(uint8_t built, int32_t nextRun, const std::vector<ActivityNodeSpec>& nodes,
                                        std::optional<uint16_t> count) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // 20 is 8 for the chunk head and 12 for the list head, so two nodes give 84.
    head(out, "SLRM", static_cast<uint32_t>(20 + 32 * nodes.size()));
    listHead(out, built, nextRun, count.value_or(static_cast<uint16_t>(nodes.size())));
    for (const ActivityNodeSpec& n : nodes) {
        out.u8(n.active);
        out.zeros(3);
        for (int32_t v : {n.buildingId, n.activityIndex, n.lastSpawn, n.defenceReadyAt, n.nextSpawn, n.tileX, n.tileY})
            out.i32(v);
    }
    return bytes;
}

std::vector<uint8_t> stockChunkBytes(uint8_t built, int32_t nextRun, const std::vector<StockNodeSpec>& nodes,
                                     std::optional<uint16_t> count) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    head(out, "SSHM", static_cast<uint32_t>(20 + 36 * nodes.size()));
    listHead(out, built, nextRun, count.value_or(static_cast<uint16_t>(nodes.size())));
    for (const StockNodeSpec& n : nodes) {
        out.u8(n.active);
        out.zeros(3);
        out.i32(n.buildingId);
        for (int16_t item : n.items) out.i16(item);
        for (int16_t factor : n.priceFactor) out.i16(factor);
        // Items and factors end at byte 26 of the record; these zeros put tileX at 28.
        out.zeros(2);
        out.i32(n.tileX);
        out.i32(n.tileY);
    }
    return bytes;
}

std::vector<uint8_t> markerChunkBytes(const std::vector<MarkerGroupSpec>& groups, std::optional<uint32_t> sizeWord) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    // 1328 is the 8-byte head and ten groups of 132.
    head(out, "SGCL", sizeWord.value_or(1328));
    for (size_t i = 0; i < 10; ++i) {
        // Groups past the tenth are dropped.
        const MarkerGroupSpec g = i < groups.size() ? groups[i] : MarkerGroupSpec{0, 0};
        out.u8(g.used);
        out.u8(0);
        out.i16(g.count);
        for (int32_t id : g.targetIds) out.i32(id);
        out.zeros(44);
        for (int16_t side : g.targetSides) out.i16(side);
        out.zeros(24);
        out.i32(g.ownerId);
        for (int16_t v : {g.ownerSide, g.x, g.y, g.radius}) out.i16(v);
    }
    return bytes;
}

}  // namespace datakit
