// The game screen's saved chunk "SDIG" on arbitrary bytes. With the first byte's low bit clear
// the rest is a whole chunk as it stands (head included); with it set the rest is repeated over
// a body of the right length behind a well-formed head, so that every field gets read and
// checked. A chunk that loads must hold only values in range, and write back to bytes that load
// to the same state.
#include "platform/byte_io.h"
#include "ui/screen_state.h"
#include "ui/screen_state_chunk.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

const ui::ScreenStateLimits kLimits{24, 96, 80};

bool inRange(const ui::ScreenState& s) {
    if (s.heroSightRings > 1) return false;
    for (const ui::SelectionGroup& g : s.groups.groups) {
        if (g.used > 1) return false;
        for (int slot = 0; slot < ui::kGroupSlots; ++slot) {
            if (g.ids[slot] < -1 || g.ids[slot] >= 14000 || g.sides[slot] < 0 || g.sides[slot] > 6) return false;
            if (g.ids[slot] == -1 && g.sides[slot] != 0) return false;
        }
    }
    for (int16_t spell : s.groups.hotkeys)
        if (spell < -1 || spell >= kLimits.spellCount) return false;
    for (const ui::EventPlace& p : s.groups.places)
        if (p.used > 1 || (p.used && (p.x < 0 || p.y < 0 || p.x >= kLimits.mapWidth || p.y >= kLimits.mapHeight))) return false;
    return s.groups.lastJumpIndex >= 0 && s.groups.lastJumpIndex < ui::kEventPlaceCount;
}

std::vector<uint8_t> bytesOf(const ui::ScreenState& state) {
    std::vector<uint8_t> bytes;
    platform::ByteWriter out(bytes);
    ui::writeScreenStateChunk(state, out);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    std::vector<uint8_t> chunk;
    if ((data[0] & 1) == 0) {
        chunk.assign(rest, rest + restSize);
    } else {
        platform::ByteWriter head(chunk);
        head.u32(ui::kScreenStateChunkTag);
        head.u32(ui::kScreenStateChunkSize);
        for (size_t i = 0; i < ui::kScreenStateBodySize; ++i) chunk.push_back(rest[i % restSize]);
    }
    ui::ScreenState state;
    state.groups.recordEventPlace(1, 2);
    const std::vector<uint8_t> before = bytesOf(state);
    platform::ByteReader in(chunk.data(), chunk.size());
    if (!ui::readScreenStateChunk(state, in, kLimits)) {
        if (bytesOf(state) != before) __builtin_trap();
        if (data[0] & 1) __builtin_trap();  // a well-formed head and a whole body always load
        return 0;
    }
    if (!inRange(state)) __builtin_trap();
    const std::vector<uint8_t> written = bytesOf(state);
    ui::ScreenState again;
    platform::ByteReader back(written.data(), written.size());
    if (!ui::readScreenStateChunk(again, back, kLimits) || bytesOf(again) != written) __builtin_trap();
    for (int32_t id = -2; id < 14002; id += 997) state.groups.groupOfObject(id);
    for (int spell = -2; spell < 26; ++spell) state.groups.spellHotkeyOf(spell);
    state.groups.replaceInSelectionGroups(rest[0], 13999);
    state.groups.selectGroup(rest[0] % 12 - 1);  // no world: nothing happens
    return 0;
}
