/*
 * Turns the screen state into a fixed-size saved chunk and back. The writer and the reader walk
 * the fields in the same order with the same padding, so a change to one needs the same change in
 * the other and in the size constants. The reader works on a copy of the groups, repairs values
 * out of range and commits only at the end. The stream overloads wrap both with a byte buffer and
 * the program's own state.
 */
#include "ui/screen_state_chunk.h"

#include <vector>

#include "spells/spell_revision.h"
#include "ui/screen_state.h"
#include "world/chunk_file.h"
#include "world/movement_grid.h"
#include "world/object_registry.h"
#include "world/world_state.h"

namespace ui {
namespace {

constexpr size_t kGroupIdsOffset = 4;  // within a stored group, after `used` and padding

bool validMemberId(int32_t id) { return id == -1 || world::ObjectRegistry::validId(id); }
bool validMemberSide(int16_t side) { return side >= 0 && side < world::kSideCount; }

// A negative limit switches off the upper bound on that axis. On a map 128 wide, x 127 is on it
// and x 128 is off.
bool offMap(const EventPlace& place, const ScreenStateLimits& limits) {
    if (place.x < 0 || place.y < 0) return true;
    if (limits.mapWidth >= 0 && place.x >= limits.mapWidth) return true;
    return limits.mapHeight >= 0 && place.y >= limits.mapHeight;
}

}  // namespace

ScreenStateLimits currentScreenStateLimits() {
    ScreenStateLimits limits;
    limits.spellCount = spells::spellCount();
    // Without a created grid the sizes stay -1, so the grid must exist before a load if far places
    // are to be checked against it.
    if (const world::MovementGrid* grid = world::movementGrid(); grid && grid->created) {
        limits.mapWidth = grid->width;
        limits.mapHeight = grid->height;
    }
    return limits;
}

void writeScreenStateChunk(const ScreenState& state, platform::ByteWriter& out) {
    world::writeChunkHead(out, kScreenStateChunkTag, kScreenStateChunkSize);
    // The body opens with 4 bytes. With 10 groups of 196, 16 bytes of hotkeys, 8 used flags, 64 of
    // coordinates and 8 for the last jump, this makes 2060.
    out.u8(0);
    out.u8(state.heroSightRings ? 1 : 0);
    out.u8(0);
    out.u8(0);
    const SelectionGroups& g = state.groups;
    for (const SelectionGroup& group : g.groups) {
        out.u8(group.used);
        out.zeros(kGroupIdsOffset - 1);
        for (int32_t id : group.ids) out.i32(id);
        for (int16_t side : group.sides) out.i16(side);
    }
    for (int16_t spell : g.hotkeys) out.i16(spell);
    // The places are stored field by field, eight flags, then eight x, then eight y, not place by
    // place.
    for (const EventPlace& place : g.places) out.u8(place.used);
    for (const EventPlace& place : g.places) out.i32(place.x);
    for (const EventPlace& place : g.places) out.i32(place.y);
    out.i32(g.lastJumpTime);
    out.i32(g.lastJumpIndex);
}

bool readScreenStateChunk(ScreenState& state, platform::ByteReader& in, const ScreenStateLimits& limits) {
    world::SaveChunk head;
    if (!world::readChunkHead(in, head) || head.tag != kScreenStateChunkTag || head.size != kScreenStateChunkSize ||
        in.remaining() < kScreenStateBodySize)
        return false;
    SelectionGroups g = state.groups;
    in.skip(1);
    const uint8_t rings = in.u8();
    in.skip(2);
    for (SelectionGroup& group : g.groups) {
        group.used = in.u8() ? 1 : 0;
        in.skip(kGroupIdsOffset - 1);
        for (int32_t& id : group.ids) id = in.i32();
        for (int16_t& side : group.sides) side = in.i16();
    }
    for (int16_t& spell : g.hotkeys) spell = in.i16();
    for (EventPlace& place : g.places) place.used = in.u8() ? 1 : 0;
    for (EventPlace& place : g.places) place.x = in.i32();
    for (EventPlace& place : g.places) place.y = in.i32();
    g.lastJumpTime = in.i32();
    g.lastJumpIndex = in.i32();
    // One check covers the whole run of reads above, and it comes before state is touched.
    if (in.failed()) return false;

    for (SelectionGroup& group : g.groups) {
        for (int slot = 0; slot < kGroupSlots; ++slot) {
            // An empty slot also goes on to the reset, which turns a stray side into 0. A group
            // that loses its last member here keeps its used flag until selectGroup finds it
            // empty.
            if (group.ids[slot] != -1 && validMemberId(group.ids[slot]) && validMemberSide(group.sides[slot])) continue;
            group.ids[slot] = -1;
            group.sides[slot] = 0;
        }
    }
    for (int16_t& spell : g.hotkeys)
        if (spell < -1 || spell >= limits.spellCount) spell = -1;
    for (EventPlace& place : g.places)
        if (offMap(place, limits)) place = EventPlace{};
    if (g.lastJumpIndex < 0 || g.lastJumpIndex >= kEventPlaceCount) {
        g.lastJumpIndex = 0;
        g.lastJumpTime = 0;
    }
    state.groups = g;
    state.heroSightRings = rings ? 1 : 0;
    return true;
}

bool writeScreenStateChunk(platform::Stream& file) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    writeScreenStateChunk(screenState(), out);
    return world::writeChunkBytes(file, bytes);
}

bool readScreenStateChunk(platform::Stream& file) {
    std::vector<uint8_t> bytes;
    const world::ChunkRead read =
        world::readTaggedChunk(file, kScreenStateChunkTag, kScreenStateChunkSize, kScreenStateChunkSize, bytes);
    if (read != world::ChunkRead::Read) return false;
    platform::ByteReader in(bytes.data(), bytes.size());
    return readScreenStateChunk(screenState(), in, currentScreenStateLimits());
}

}  // namespace ui
