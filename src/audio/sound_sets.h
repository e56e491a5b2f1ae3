#pragma once
// The sound sets: the interface voices, the screen and slider sets, the level set of a game and
// the unit voice bank.
//
// Interim: the calls do nothing.
#include <cstdint>

namespace audio {

bool resetInterfaceVoices();
bool loadInterfaceSounds(bool force);
void unloadInterfaceSounds();
bool loadScreenSounds(bool force);
void unloadScreenSounds();
bool loadSliderSound();
void unloadSliderSound();
void applyInterfaceVolumes();
bool loadLevelSounds(bool noUnitSounds, bool force);
bool unloadLevelSounds();
bool initVoiceBank(int capacity);
bool clearVoiceBank();
int32_t voiceBankId(int kind, int type, int variant, bool recentCheck, const char* voiceName);
bool unloadVoiceSlot(int kind, int type, int variant, int slot, const char* voiceName);
void ageVoiceBank();

}  // namespace audio
