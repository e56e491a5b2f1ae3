#pragma once
// What the map view and its world effects ask of the parts of the program above them: the
// sounds of the effects, the rain and the thunder (the sound engine's and the world sounds'),
// the terrain's ambient sound, the trigger switch a countdown sets when it runs out (the trigger
// runtime's; nothing without one) and the loaders' milestones on the loading screen.
//
// The defaults are the program's (audio/view_host_service_answers.cpp,
// campaign/view_host_service_answers.cpp, frontend/view_host_service_answers.cpp); tests put
// their own in place with setViewHostServices.
#include <cstdint>

namespace view {

class ViewHostServices {
public:
    virtual ~ViewHostServices() = default;

    // The sound engine: a sound file played once, a stream voice opened (-1 when none opens),
    // closed, set to a volume and played.
    virtual void playSoundFile(const char* fileName, int loopCount, bool want3D, float pan, int volume, int source);
    virtual int openStreamVoice(const char* path, int priority);
    virtual void closeStreamVoice(int voice);
    virtual void setVoiceVolume(int voice, int volume);
    virtual void playVoice(int voice, int loopCount, int autoRelease);
    // A sound at a map tile, and the terrain's ambient sound brought up to date.
    virtual void playSoundAtPosition(const char* fileName, int x, int y);
    virtual void updateTerrainAmbience(bool refreshOnly);

    // The trigger switch set on by a countdown that ran out.
    virtual void setTriggerSwitch(int index);

    // A loader's milestone shown on the loading screen (percent 0-100).
    virtual void setLoadingProgress(int percent);
};

// The services in use (the defaults until one is set; null puts the defaults back).
ViewHostServices& viewHostServices();
void setViewHostServices(ViewHostServices* services);

}  // namespace view
