// Interim sound sets.
#include "audio/sound_sets.h"

namespace audio {

bool resetInterfaceVoices() { return false; }
bool loadInterfaceSounds(bool) { return true; }
void unloadInterfaceSounds() {}
bool loadScreenSounds(bool) { return true; }
void unloadScreenSounds() {}
bool loadSliderSound() { return true; }
void unloadSliderSound() {}
void applyInterfaceVolumes() {}
bool loadLevelSounds(bool, bool) { return true; }
bool unloadLevelSounds() { return true; }
bool initVoiceBank(int) { return true; }
bool clearVoiceBank() { return true; }
int32_t voiceBankId(int, int, int, bool, const char*) { return -3; }
bool unloadVoiceSlot(int, int, int, int, const char*) { return true; }
void ageVoiceBank() {}

}  // namespace audio
