#pragma once
// What the figures' sounds ask of the sound engine, the sound sets and the game screen: whether
// the engine plays, its voices, the bank ids of the voice banks and the movement sounds, the
// terrain ambience, and whether the game screen or a scripted scene runs.
//
// The default answers are the program's sound engine and sound sets and the game screen's
// (ui/world_figure_sound_service_answers.cpp). Tests put their own answers in place with
// setFigureSoundServices.
#include <cstdint>

namespace world {

class FigureSoundServices {
public:
    virtual ~FigureSoundServices() = default;
    // A sound engine exists and its sound is on.
    virtual bool engineSoundOn();
    // The engine's voices (nothing without an engine).
    virtual int allocateVoice(int32_t soundId, int32_t priority, bool want3D, bool noSteal);
    virtual void playVoice(int voice, int loopCount, int autoRelease);
    virtual void setVoicePan(int voice, float pan);
    virtual void setVoiceVolume(int voice, int volume);
    virtual void releaseVoice(int voice);
    virtual void setVoiceStolenCallback(void (*callback)(int voice));
    // The bank id of a voice-bank sound, and of a movement sound entry (0 to kMovementSoundKinds - 1).
    virtual int32_t voiceBankId(int kind, int type, int variant, bool recentCheck, const char* voiceName);
    virtual int32_t movementSound(int entry);
    // The ambience of the terrain around the view, once per frame.
    virtual void updateTerrainAmbience();
    // The game screen runs (state 2), and a scripted scene plays on it.
    virtual bool gameScreenRunning();
    virtual bool sceneRunning();
};

// The services in use (the defaults until one is set; null puts the defaults back).
FigureSoundServices& figureSoundServices();
void setFigureSoundServices(FigureSoundServices* services);

}  // namespace world
