#pragma once
// The region of global game state that a saved game stores as one chunk ("SGDC"): every
// fixed-size record of the game in play, in a fixed order and in the widths of the records' own
// codecs, followed by a zeroed reserved tail up to the revision's region size.
//
// Order: the current scenario path; the rules' type tables (with the type requirements and the
// missile code table); the seven player headers and the session-slot table (side of each player,
// player of each side, local side, local player number); the victory set-up's per-side values, the
// game-over flag and the save lock; the side aggression table; the seven side hero records; the
// current hero record; the side hero object pointers (written as zero); the object-id range; the
// game options and the race unit codes; the research lists, type bonuses and research switches;
// the per-side research bonuses, resource limits, quest counts and computer-side flags; the
// settings block; the trigger table with its count; the game statistics; the current map width;
// the seven quest records; the play-time values; the eliminated flags, the player count, the
// player names, the alliance table, the game mode, the game header and the last-alert marker.
//
// Reading decodes the whole region into a scratch copy and checks every value that is used as an
// index or a size before anything of the running game is replaced: a region that fails the
// checks leaves the game as it was.
#include <cstddef>
#include <cstdint>

#include "core/revision.h"
#include "platform/byte_io.h"

namespace frontend {

// The region's payload size (without its chunk head): 928,984 bytes, 1,174,876 in the earlier
// revision.
constexpr size_t kGameStateRegionSize = 928984;
constexpr size_t kGameStateRegionSizeEarlier = 1174876;
size_t gameStateRegionSize(core::RevisionId revision);

// Writes the region of the game in play in the running revision's layout. The local side's
// eleven equipment entries of its side hero record are first copied into the current hero
// record, so the stored hero carries what the hero holds now.
void writeGameStateRegion(platform::ByteWriter& out);

// Reads a region written by `writeGameStateRegion` in the running revision. False, with nothing
// of the running game replaced, when the region is short or a value used as an index or a size
// is out of range (sides, player numbers, the player count, the trigger count, the map width,
// the game mode). The settings block is not taken: the program keeps its own settings.
bool readGameStateRegion(platform::ByteReader& in);

// The map width (tiles; also the height) of the region read last: the loader creates the world
// at it.
int32_t loadedMapWidth();

}  // namespace frontend
