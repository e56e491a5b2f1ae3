// Positioned one-shot sounds and the terrain ambience.
#include "audio/world_sounds.h"

#include <cstdio>

#include "audio/sound_engine.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "platform/paths.h"
#include "view/day_night.h"
#include "view/world_effects.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"

namespace audio {

namespace {

// Plays one-shot sounds at map tiles and keeps one looping ambience voice for the terrain. Both
// get the engine from gameSoundEngine and do nothing when it gives none. The state of the ambience
// lives in the figure map's sounds, where updateTerrainAmbience starts, swaps or adjusts it and
// stopTerrainAmbience clears it. A day ambience needs the terrain set name to be set first; the
// night file needs none. The recorders note a request before any check, so requests that stay
// silent are recorded too.
constexpr int kTerrainSetNameSize = 20;
constexpr int kAmbiencePriority = 60;

char terrainSet[kTerrainSetNameSize] = {};

bool recordingSounds = false;
std::vector<SoundRequest> requests;
bool recordingAmbience = false;
std::vector<bool> ambience;

// The engine when a game runs with sound on; null otherwise.
SoundEngine* gameSoundEngine() {
    SoundEngine* engine = soundEngine();
    if (!engine || !engine->soundOn() || !core::switches().soundOn || !game::isPlayMode()) return nullptr;
    return engine;
}

NightReader nightReader = nullptr;

bool nightNow() {
    if (nightReader) return nightReader();
    const view::WorldEffects* effects = view::worldEffects();
    return effects && effects->dayNight().isNight();
}

// Opens and loops the ambience of the time of day; false (and nothing kept) when it cannot.
bool startAmbience(SoundEngine& engine, world::TerrainAmbience& state, bool night) {
    const std::string file = terrainAmbienceFile(night);
    if (file.empty()) return false;
    const int voice = engine.openStreamVoice(file.c_str(), kAmbiencePriority);
    if (voice < 0) return false;
    if (!engine.voice(voice).stream) {
        // The file did not open: the voice holds nothing to play.
        engine.closeStreamVoice(voice);
        return false;
    }
    // The volume is set before the start, so the loop does not begin at another level.
    engine.setVoiceVolume(voice, core::preferences().overallVolume);
    // Loop count -1 keeps the ambience going. It is not released automatically, because the state
    // keeps the voice number for later volume changes and for closing.
    engine.playVoice(voice, -1, 0);
    state.playing = true;
    state.voice = voice;
    state.night = night;
    return true;
}

}  // namespace

void playSoundAtPosition(const char* fileName, int x, int y) {
    if (recordingSounds) requests.push_back({fileName ? fileName : "", x, y});
    if (!fileName || !*fileName) return;
    world::FigureMap* map = world::figureMap();
    SoundEngine* engine = gameSoundEngine();
    if (!map || !engine) return;
    world::FigureServices& services = world::figureServices();
    const world::SoundView view = services.soundView();
    // This test comes before the table lookups below, whose indexes are computed from the same
    // view and tile and used without a further check.
    if (!world::withinSoundReach(view, x, y)) return;
    if (!services.isCellVisible(x, y) && !services.isCellVisible(view.centreX, view.centreY)) return;
    // Volume and pan can be set only once the voice number is known, so the sound starts with
    // fixed values and gets those of its tile right after.
    const int voice = engine->playSoundFile(fileName, 0, false, 64, 127, 0);
    if (voice < 0) return;
    const world::FigureMapSounds& sounds = map->sounds;
    engine->setVoiceVolume(voice, sounds.distanceVolumes[static_cast<size_t>(world::soundDistanceIndex(view, x, y))]);
    engine->setVoicePan(voice, sounds.panTable[static_cast<size_t>(world::soundPanIndex(view, x))]);
}

bool updateTerrainAmbience(bool refreshOnly) {
    if (recordingAmbience) ambience.push_back(!refreshOnly);
    if (core::switches().simpleSound) return false;
    world::FigureMap* map = world::figureMap();
    SoundEngine* engine = gameSoundEngine();
    if (!map || !engine) return false;
    world::TerrainAmbience& state = map->sounds.ambience;
    if (refreshOnly) {
        if (state.playing) engine->setVoiceVolume(state.voice, core::preferences().overallVolume);
        return state.playing;
    }
    // Switched off, a playing ambience goes on and follows no change.
    if (core::preferences().environmentalSounds != 1) return state.playing;
    const bool night = nightNow();
    if (state.playing) {
        if (state.night == night) return true;
        engine->closeStreamVoice(state.voice);
        // Cleared before the new start: if the other file cannot be opened, the state says that
        // nothing plays instead of naming a closed voice.
        state = world::TerrainAmbience{};
    }
    return startAmbience(*engine, state, night);
}

void stopTerrainAmbience() {
    world::FigureMap* map = world::figureMap();
    if (!map) return;
    world::TerrainAmbience& state = map->sounds.ambience;
    if (state.playing) {
        // Asks for the engine directly, since gameSoundEngine gives null outside play mode or with
        // sound off, and the voice must be closed then too.
        if (SoundEngine* engine = soundEngine()) engine->closeStreamVoice(state.voice);
    }
    state = world::TerrainAmbience{};
}

void setNightReader(NightReader reader) { nightReader = reader; }

void setTerrainSetName(const char* name) {
    std::snprintf(terrainSet, sizeof terrainSet, "%s", name ? name : "");
}

const char* terrainSetName() { return terrainSet; }

std::string terrainAmbienceFile(bool night) {
    if (night) return "SoundFX\\Terrain\\Night.wav";
    if (!platform::isSafeFileName(terrainSet)) return {};
    return std::string("SoundFX\\Terrain\\") + terrainSet + ".wav";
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
