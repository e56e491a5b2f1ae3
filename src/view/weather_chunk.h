#pragma once
// The weather chunk of a saved game ("SOLC", 44 bytes after the 8-byte head): the rain, the
// day-and-night clock, the lightning switches and whether the sight rings are on.
//
// For now: declared only; the chunk is built next.
#include <cstdint>

namespace platform {
class File;
}

namespace view {

class WorldEffects;

// Writes the head and the body; false on a failed write.
bool writeWeatherChunk(const WorldEffects& effects, platform::File& file);
// Reads the 44-byte body after the head; false (and nothing changed) on a short read.
bool readWeatherChunk(WorldEffects& effects, platform::File& file);

}  // namespace view
