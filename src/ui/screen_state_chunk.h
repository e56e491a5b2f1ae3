#pragma once
// The chunk "SDIG" of a saved game: the hero sight-ring switch, the ten selection groups, the
// eight spell hotkeys and the eight event places (with the last jump's time and index). The
// 8-byte head (tag, size word 2068) comes first, then the 2060-byte body, little-endian.
#include <cstddef>
#include <cstdint>

#include "platform/byte_io.h"
#include "world/save_chunk.h"

namespace platform {
class Stream;
}

namespace ui {

struct ScreenState;

constexpr uint32_t kScreenStateChunkTag = world::chunkTag("SDIG");
constexpr uint32_t kScreenStateChunkSize = 2068;  // the size word: head and body
constexpr size_t kScreenStateBodySize = 2060;
constexpr size_t kStoredGroupSize = 196;

// What a read chunk is checked against: the spell numbers of the revision and the map in tiles
// (a negative size when no map is known, so only negative places are off it).
struct ScreenStateLimits {
    int spellCount = 0;
    int mapWidth = -1;
    int mapHeight = -1;
};
// The running game's: its spell table and the current world's map.
ScreenStateLimits currentScreenStateLimits();

// Appends the head and the body.
void writeScreenStateChunk(const ScreenState& state, platform::ByteWriter& out);
// Reads a head and a whole body into the state. False, with the state unchanged, when the tag is
// not "SDIG", the size word is not 2068 or the body is cut short. What a damaged file can hold
// is made harmless: a slot whose id is not -1 or 0-13999, or whose side is not 0-6, becomes
// empty; a spell that is not -1 or below the spell count leaves its hotkey empty; a place off
// the map is unused; a last jump index outside 0-7 starts the jumps over at place 0.
bool readScreenStateChunk(ScreenState& state, platform::ByteReader& in, const ScreenStateLimits& limits);

// The program's screen state against the saved-game file: the save is true when the file took
// the whole chunk; the load is true when a whole, well-sized "SDIG" chunk came next (otherwise
// the state is unchanged, and a file whose next chunk has another tag is left where it was).
bool writeScreenStateChunk(platform::Stream& file);
bool readScreenStateChunk(platform::Stream& file);

}  // namespace ui
