#pragma once
// The figures of a saved game read back into the world: each figure chunk the figure map's save
// wrote ("SDSA" army figures with their units, "SDSB" building figures with their buildings,
// "SDSF" features, "SDSI" item piles, "SPFX" effect emitters), each with the chunks that follow
// it (child effects, the unit's or building's logic record, timed effects, flames, order lists).
//
// The objects keep their saved ids but are not registered while they are read (the loader
// registers every object of the side lists once all figures are in, see `registerLoadedObjects`).
#include <cstdint>

#include "platform/byte_io.h"

namespace world {

class WorldState;

// Whether the tag opens a figure or belongs to one (the chunks the loader reads here).
bool isFigureChunkTag(uint32_t tag);

// Checks the figure chunks from the reader's place on, without making anything, as the loader
// will read them: every record whole, known types, sides 0-6, places on a map of the given size,
// unit and building records that their codecs accept, each id at most once, at most 32 units
// saved as selected. False refuses the file.
bool checkFigureChunks(platform::ByteReader in, int mapWidth, int mapHeight);

// Reads figure chunks until a chunk that is not one of them (left unread). False on a short or
// refused record (a bad type, side, tile or id); what was made stays in the world for the
// caller to free with it.
bool loadFigureChunks(platform::ByteReader& in, WorldState& world);

// After the figures: every unit and building of the seven side lists back on its id of the read id
// table (false when an id is outside 0-13999 or taken twice), each side's hero object set again.
bool registerLoadedObjects(WorldState& world);

}  // namespace world
