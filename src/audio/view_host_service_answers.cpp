// The sound engine's and the world sounds' answers to the view's host services.
#include "view/view_host_services.h"

#include "audio/sound_engine.h"
#include "audio/world_sounds.h"

namespace view {

// Hands each sound request of the view to the audio function of the same name with its arguments
// unchanged, keeping no state of its own, so voice numbers given out by openStreamVoice are the
// sound engine's own.
void ViewHostServices::playSoundFile(const char* fileName, int loopCount, bool want3D, float pan, int volume,
                                     int source) {
    audio::playSoundFile(fileName, loopCount, want3D, pan, volume, source);
}
int ViewHostServices::openStreamVoice(const char* path, int priority) { return audio::openStreamVoice(path, priority); }
void ViewHostServices::closeStreamVoice(int voice) { audio::closeStreamVoice(voice); }
void ViewHostServices::setVoiceVolume(int voice, int volume) { audio::setVoiceVolume(voice, volume); }
void ViewHostServices::playVoice(int voice, int loopCount, int autoRelease) {
    audio::playVoice(voice, loopCount, autoRelease);
}
void ViewHostServices::playSoundAtPosition(const char* fileName, int x, int y) {
    audio::playSoundAtPosition(fileName, x, y);
}
// The answer whether an ambience plays afterwards is dropped here.
void ViewHostServices::updateTerrainAmbience(bool refreshOnly) { audio::updateTerrainAmbience(refreshOnly); }

}  // namespace view
