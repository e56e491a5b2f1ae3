/*
 * Remembers which targets an owner is converting, so that their conversion marks can be taken off
 * when the owner stops or disappears. addMarkerGroup fills a free slot of a fixed array, and
 * checkMarkerGroups later looks each used owner up in the registry and hands finished ones to
 * releaseMarkerGroups. Groups hold ids and sides rather than pointers, so a target or owner that
 * has left the world is simply not found. The write and read methods must walk the same byte
 * layout, which depends on the running revision.
 */
#include "world/marker_groups.h"

#include <algorithm>
#include <vector>

#include "core/revision.h"
#include "world/building.h"
#include "world/chunk_file.h"
#include "world/figures/figure.h"
#include "world/object_registry.h"
#include "world/save_chunk.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace world {

namespace {

constexpr uint32_t kMarkerTag = chunkTag("SGCL");

// Where the stored layouts differ: the revisions keep the owner block at different offsets.
struct MarkerLayout {
    size_t groupSize;
    size_t ownerOffset;  // ownerId, then ownerSide, tile x, tile y and radius
};
constexpr size_t kSidesOffset = 80;
// One byte for used, one filler byte, two for the count and eight ids of four bytes: 1 + 1 + 2 +
// 32 = 36.
constexpr size_t kIdsEnd = 36;

// The owner block takes 12 bytes (one 32-bit and four 16-bit values) and ends the group in both
// layouts: 100 + 12 = 112 and 120 + 12 = 132.
MarkerLayout markerLayout() {
    if (core::revision().id == core::RevisionId::Earlier) return {kEarlierMarkerGroupSize, 100};
    return {kMarkerGroupSize, 120};
}

bool validSide(int side) { return side >= 0 && side < kSideCount; }

bool groupSound(const MarkerGroup& g) {
    // The count is tested first because it bounds the loop below; with a count of 9 the loop would
    // run past targetSides. Sides beyond the count are not looked at.
    if (g.count < 1 || g.count > kMarkerTargets || !validSide(g.ownerSide)) return false;
    for (int i = 0; i < g.count; ++i)
        if (!validSide(g.targetSides[i])) return false;
    return true;
}

}  // namespace

void MarkerGroups::clearMarkerGroups() {
    for (MarkerGroup& g : groups_) g = MarkerGroup{};
}

int MarkerGroups::usedCount() const {
    return static_cast<int>(std::count_if(std::begin(groups_), std::end(groups_), [](const MarkerGroup& g) { return g.used; }));
}

// With no free slot the group is dropped without a report, and its targets are then not tracked
// here.
void MarkerGroups::addMarkerGroup(const MarkerGroup& group) {
    if (group.count < 1) return;
    for (MarkerGroup& g : groups_) {
        if (g.used) continue;
        g = group;
        g.count = std::min<int16_t>(group.count, kMarkerTargets);
        g.used = 1;
        return;
    }
}

// The search goes on after a match because one owner may hold several groups. Only the used flag
// is cleared; the other fields keep old values, so readers must test used first.
void MarkerGroups::releaseMarkerGroups(ObjectRegistry& registry, int32_t ownerId, int ownerSide) {
    for (MarkerGroup& g : groups_) {
        if (!g.used || g.ownerId != ownerId || g.ownerSide != ownerSide) continue;
        g.used = 0;
        for (int i = 0; i < g.count && i < kMarkerTargets; ++i) {
            GameObject* target = registry.findObject(g.targetIds[i], g.targetSides[i]);
            if (target && target->kind == kBuilding) static_cast<Building*>(target)->setConversionMark(0);
        }
    }
}

void MarkerGroups::checkMarkerGroups(ObjectRegistry& registry) {
    for (const MarkerGroup& g : groups_) {
        if (!g.used) continue;
        const GameObject* owner = registry.findObject(g.ownerId, g.ownerSide);
        // This stays false for an owner that is not found or is neither a building nor a unit, so
        // such a group is released as well.
        bool converting = false;
        if (owner && owner->kind == kBuilding) converting = static_cast<const Building*>(owner)->conversionProgress() != 0;
        else if (owner && owner->kind == kUnit) converting = static_cast<const Unit*>(owner)->conversionActive != 0;
        // Releasing frees this group (and any other of the same owner) in place.
        if (!converting) releaseMarkerGroups(registry, g.ownerId, g.ownerSide);
    }
}

bool MarkerGroups::isMarkedCode(const ObjectRegistry& registry, rules::TypeCode code) const {
    for (const MarkerGroup& g : groups_) {
        if (!g.used) continue;
        for (int i = 0; i < g.count && i < kMarkerTargets; ++i) {
            // The lookup goes through the registry on each call, so a target that is gone or has
            // no figure cannot match.
            const GameObject* target = registry.findObject(g.targetIds[i], g.targetSides[i]);
            if (target && target->figure && target->figure->code == code) return true;
        }
    }
    return false;
}

bool isMarkedCode(rules::TypeCode code) {
    WorldState* world = currentWorld();
    return world && world->markerGroups().isMarkedCode(world->registry(), code);
}

// ---- "SGCL"

void MarkerGroups::writeMarkerGroups(platform::ByteWriter& out) const {
    const MarkerLayout layout = markerLayout();
    writeChunkHead(out, kMarkerTag, static_cast<uint32_t>(kChunkHeadSize + kMarkerGroupCount * layout.groupSize));
    for (const MarkerGroup& g : groups_) {
        // A free group holds nothing worth keeping: it is written as zeros.
        if (!g.used) {
            out.zeros(layout.groupSize);
            continue;
        }
        out.u8(g.used);
        out.u8(0);
        out.i16(g.count);
        for (int32_t id : g.targetIds) out.i32(id);
        // The ids end at 36 and the sides start at 80, so 44 filler bytes go between them.
        out.zeros(kSidesOffset - kIdsEnd);
        for (int16_t s : g.targetSides) out.i16(s);
        // The sides take 16 bytes from offset 80 and end at 96, which leaves 24 filler bytes
        // before an owner block at 120 and 4 before one at 100.
        out.zeros(layout.ownerOffset - kSidesOffset - 2 * kMarkerTargets);
        out.i32(g.ownerId);
        out.i16(g.ownerSide);
        out.i16(g.x);
        out.i16(g.y);
        out.i16(g.radius);
    }
}

bool MarkerGroups::readMarkerGroups(platform::ByteReader& in) {
    clearMarkerGroups();
    const MarkerLayout layout = markerLayout();
    SaveChunk head;
    // The size must match exactly: ten groups of 132 bytes make a body of 1320, while 112 make
    // 1120. A chunk in the other revision's layout is therefore refused before any group is read
    // at wrong offsets.
    if (!readChunkHead(in, head) || head.tag != kMarkerTag ||
        head.size != kChunkHeadSize + kMarkerGroupCount * layout.groupSize ||
        in.remaining() < head.size - kChunkHeadSize)
        return false;
    for (MarkerGroup& g : groups_) {
        g.used = in.u8();
        in.skip(1);
        g.count = in.i16();
        for (int32_t& id : g.targetIds) id = in.i32();
        in.skip(kSidesOffset - kIdsEnd);
        for (int16_t& s : g.targetSides) s = in.i16();
        in.skip(layout.ownerOffset - kSidesOffset - 2 * kMarkerTargets);
        g.ownerId = in.i32();
        g.ownerSide = in.i16();
        g.x = in.i16();
        g.y = in.i16();
        g.radius = in.i16();
    }
    if (in.failed()) {
        clearMarkerGroups();
        return false;
    }
    // An unsound group is dropped alone and the others still load. This also wipes whatever a free
    // slot's bytes contained.
    for (MarkerGroup& g : groups_)
        if (!g.used || !groupSound(g)) g = MarkerGroup{};
    return true;
}

bool MarkerGroups::saveMarkerGroups(platform::Stream& file) const {
    // The whole chunk is built in memory first, so the file receives it through a single call.
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeMarkerGroups(out);
    return writeChunkBytes(file, bytes);
}

bool MarkerGroups::loadMarkerGroups(platform::Stream& file) {
    clearMarkerGroups();
    std::vector<uint8_t> bytes;
    const uint32_t size = static_cast<uint32_t>(kChunkHeadSize + kMarkerGroupCount * markerLayout().groupSize);
    const ChunkRead read = readTaggedChunk(file, kMarkerTag, size, size, bytes);
    // A save without this chunk is not an error: the load succeeds and the groups stay clear.
    if (read == ChunkRead::Absent) return true;
    if (read == ChunkRead::Refused) return false;
    platform::ByteReader in(bytes.data(), bytes.size());
    return readMarkerGroups(in);
}

}  // namespace world
