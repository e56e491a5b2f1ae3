// Interim world sounds: recorded only.
#include "audio/world_sounds.h"

namespace audio {

namespace {
bool recordingSounds = false;
std::vector<SoundRequest> requests;
bool recordingAmbience = false;
std::vector<bool> ambience;
}  // namespace

void playSoundAtPosition(const char* fileName, int x, int y) {
    if (recordingSounds) requests.push_back({fileName ? fileName : "", x, y});
}

void updateTerrainAmbience(bool restart) {
    if (recordingAmbience) ambience.push_back(restart);
}

void recordSoundRequests(bool on) {
    recordingSounds = on;
    requests.clear();
}

const std::vector<SoundRequest>& soundRequests() { return requests; }

void recordAmbienceUpdates(bool on) {
    recordingAmbience = on;
    ambience.clear();
}

const std::vector<bool>& ambienceUpdates() { return ambience; }

}  // namespace audio
