#pragma once
// Sounds placed in the world: one-shot sounds at a map tile and the looping terrain ambience.
//
// Interim: until the world's sounds are built, the calls only record what they are asked, while
// a test has recording on.
#include <string>
#include <vector>

namespace audio {

// A one-shot sound at a map tile, with the volume and pan of its distance from the view.
void playSoundAtPosition(const char* fileName, int x, int y);
// Restarts the looping terrain ambience (the night sound at night), or only refreshes its volume.
void updateTerrainAmbience(bool restart);

// One positioned sound asked for.
struct SoundRequest {
    std::string fileName;
    int x = 0;
    int y = 0;
};
// Recording starts empty when switched on and stops (emptied) when switched off.
void recordSoundRequests(bool on);
const std::vector<SoundRequest>& soundRequests();
// The ambience updates asked for, each its restart flag; recorded like the sound requests.
void recordAmbienceUpdates(bool on);
const std::vector<bool>& ambienceUpdates();

}  // namespace audio
