#pragma once
// The weather chunk of a saved game ("SOLC", size 52: the 8-byte head, then a 44-byte body): the
// rain, the day-and-night clock, the lightning switches and whether the sight rings are on.
//
// A saved-game loader reads the chunk head itself and hands the body over with the file at its
// start. Reading decodes the whole body first, then checks it, then applies it: a short body
// changes nothing. A damaged body is mended rather than refused: a clock hour, dusk or dawn above
// 23 resets the clock to day (hour 1, dusk 2, dawn 0); a palette outside 0-7 becomes 0; drop
// counts are held within the 600-drop pool; the drops per frame are at least 1.
//
// After applying: sight rings on shows them again for the local side's heroes; then the daybreak's
// (by day) or nightfall's (by night) palettes over two units re-apply the palette, shown only, so
// the fields read are the fields a new save writes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/day_night.h"
#include "view/weather.h"

namespace platform {
class ByteReader;
class File;
}  // namespace platform

namespace view {

class WorldEffects;

constexpr uint32_t kWeatherChunkTag = 0x434C4F53;  // "SOLC" read as a little-endian word
constexpr uint32_t kWeatherChunkSize = 52;         // the size word: head and body
constexpr uint32_t kWeatherChunkBodySize = 44;
constexpr int kPaletteCount = 8;

// The body's fields as the game holds them.
struct WeatherChunk {
    WeatherChunkState rain;
    DayNightState clock;
    uint8_t ringsOn = 0;
};

// The fields of the running effects.
WeatherChunk weatherChunkOf(const WorldEffects& effects);
// Appends the 52 bytes of the chunk (head and body).
void encodeWeatherChunk(const WeatherChunk& chunk, std::vector<uint8_t>& out);
// Decodes a 44-byte body; false (chunk untouched) when it is shorter.
bool decodeWeatherChunk(platform::ByteReader& in, WeatherChunk& chunk);
// Mends what a damaged file may hold (see above).
void checkWeatherChunk(WeatherChunk& chunk);
// Stores the checked fields, then shows the rings again and re-applies the day or night.
void applyWeatherChunk(WorldEffects& effects, WeatherChunk chunk);
// Decodes, checks and applies a body; false (nothing changed) on a short body.
bool readWeatherChunk(WorldEffects& effects, const uint8_t* body, size_t size);

// Writes the head and the body; false on a failed write.
bool writeWeatherChunk(const WorldEffects& effects, platform::File& file);
// Reads the body after the head; `size` is the head's size word. False (and nothing changed) on
// a short read or a size other than 52; the file is left at the body's end either way.
bool readWeatherChunk(WorldEffects& effects, platform::File& file, uint32_t size = kWeatherChunkSize);

}  // namespace view
