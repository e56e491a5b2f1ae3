// The figures' sounds answered by the program's sound engine and sound sets and the game screen.
#include "world/figures/figure_sound_services.h"

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "audio/world_sounds.h"
#include "ui/game_screen.h"
#include "ui/game_screen_services.h"

namespace world {

// A missing engine and a sound switch that is off give the same answer, so figures need just this
// one question before they start a sound.
bool FigureSoundServices::engineSoundOn() {
    audio::SoundEngine* engine = audio::soundEngine();
    return engine && engine->soundOn();
}

int FigureSoundServices::allocateVoice(int32_t soundId, int32_t priority, bool want3D, bool noSteal) {
    audio::SoundEngine* engine = audio::soundEngine();
    // Without an engine the voice is -1, so a caller has to be ready for that number and not treat
    // it as a playing voice.
    return engine ? engine->allocateVoice(soundId, priority, want3D, noSteal) : -1;
}

void FigureSoundServices::playVoice(int voice, int loopCount, int autoRelease) {
    if (audio::SoundEngine* engine = audio::soundEngine()) engine->playVoice(voice, loopCount, autoRelease);
}

void FigureSoundServices::setVoicePan(int voice, float pan) {
    if (audio::SoundEngine* engine = audio::soundEngine()) engine->setVoicePan(voice, pan);
}

void FigureSoundServices::setVoiceVolume(int voice, int volume) {
    if (audio::SoundEngine* engine = audio::soundEngine()) engine->setVoiceVolume(voice, volume);
}

void FigureSoundServices::releaseVoice(int voice) {
    // The voice number belongs to the engine; once released, the caller should forget it.
    if (audio::SoundEngine* engine = audio::soundEngine()) engine->releaseVoice(voice);
}

void FigureSoundServices::setVoiceStolenCallback(void (*callback)(int voice)) {
    // The callback is handed to the engine and not remembered here, so it must be set again once
    // an engine exists if the first call came too early.
    if (audio::SoundEngine* engine = audio::soundEngine()) engine->setVoiceStolenCallback(callback);
}

int32_t FigureSoundServices::voiceBankId(int kind, int type, int variant, bool recentCheck, const char* voiceName) {
    return audio::voiceBankId(kind, type, variant, recentCheck, voiceName);
}

// The entry is used as an index without a check, so it must lie inside the movement sound table.
int32_t FigureSoundServices::movementSound(int entry) { return audio::movementSounds()[static_cast<size_t>(entry)]; }

void FigureSoundServices::updateTerrainAmbience() { audio::updateTerrainAmbience(false); }

// Only state 2 counts as running; any other value of the screen state answers false.
bool FigureSoundServices::gameScreenRunning() { return ui::gameScreen().gameScreenState == 2; }
bool FigureSoundServices::sceneRunning() { return ui::gameScreenServices().sceneRunning(); }

}  // namespace world
