// Interim sound sets.
#include "audio/sound_sets.h"

namespace audio {

namespace {
int loads = 0;
}

void loadSoundSets(bool) { ++loads; }
int soundSetLoads() { return loads; }

}  // namespace audio
