#pragma once
// The unit sound sets of a game.
//
// Interim: until the sound sets are built, loading only counts the requests.
namespace audio {

void loadSoundSets(bool reload);
int soundSetLoads();

}  // namespace audio
