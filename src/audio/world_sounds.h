#pragma once
// Sounds placed in the world: one-shot sounds at a map tile and the looping terrain ambience,
// both playing only while a game runs with sound on. Volume and pan follow the tile's distance
// and column from the centre of the view (the figure map's tables).
#include <string>
#include <vector>

namespace audio {

// A one-shot sound file at a map tile, with the tile's distance volume and pan; nothing when the
// tile is 25 or more columns or rows from the view centre, or neither it nor the view-centre tile
// is visible.
void playSoundAtPosition(const char* fileName, int x, int y);

// The terrain ambience: "SoundFX\Terrain\<set>.wav" by day, "SoundFX\Terrain\Night.wav" at night,
// streamed from disk and looped at the overall volume while the environmental sounds are on.
// refreshOnly only gives the playing ambience the overall volume; otherwise it starts the
// ambience when none plays, or swaps the file when day and night changed. Never under the simple
// sound switch. False when no ambience plays afterwards.
bool updateTerrainAmbience(bool refreshOnly);
// Closes the playing ambience (the game's end).
void stopTerrainAmbience();

// Whether it is night for the ambience (null: the world effects' day-and-night clock; day
// without world effects).
using NightReader = bool (*)();
void setNightReader(NightReader reader);

// The terrain set of the loaded map, as the ambience names its file (cut to 19 characters). A
// name that is not a bare file name counts as none: no day ambience plays.
void setTerrainSetName(const char* name);
const char* terrainSetName();

// The file a day or night ambience streams; empty when the day file cannot be named.
std::string terrainAmbienceFile(bool night);

// A record of what was asked of these calls, for tests of their callers: each positioned sound
// asked for, and each ambience update's restart flag (true: not refreshOnly). Recording starts
// empty when switched on and stops (emptied) when switched off.
struct SoundRequest {
    std::string fileName;
    int x = 0;
    int y = 0;
};
void recordSoundRequests(bool on);
const std::vector<SoundRequest>& soundRequests();
void recordAmbienceUpdates(bool on);
const std::vector<bool>& ambienceUpdates();

}  // namespace audio
