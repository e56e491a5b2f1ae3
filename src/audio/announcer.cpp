// The announcer.
#include "audio/announcer.h"

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"

namespace audio {

namespace {

constexpr int kAnnouncerKind = 10;
constexpr int kAnnouncerPriority = 141;
constexpr int kAnnouncerGapFrames = 10;
// The list stays bounded by dropping its oldest code before a new one is added, so the 257th
// request pushes out the first.
constexpr size_t kMadeKept = 256;

AttackMarkerReader markerReader = nullptr;

bool alwaysPasses(int code) {
    switch (code) {
        case 3: case 4: case 5: case 6: case 10: case 11: case 12: case 13: case 25: return true;
        default: return false;
    }
}

bool checksRecent(int code) { return code == 0 || code == 1 || code == 3 || code == 5 || code == 28; }

}  // namespace

std::vector<int>& announcementsMade() {
    static std::vector<int> made;
    return made;
}

void setAttackMarkerReader(AttackMarkerReader reader) { markerReader = reader; }

// Clearing the known flag is what lets the next code 2 through, whatever marker it reads; the -1
// is never compared while that flag is false.
void clearAttackMarker() {
    if (world::FigureMap* map = world::figureMap()) {
        map->sounds.attackMarkerKnown = false;
        map->sounds.lastAttackMarker = -1;
    }
}

// The request is recorded before any test, so the list also holds codes that are then dropped or
// cannot play.
bool announce(int code) {
    std::vector<int>& made = announcementsMade();
    if (made.size() >= kMadeKept) made.erase(made.begin());
    made.push_back(code);

    SoundEngine* engine = soundEngine();
    world::FigureMap* map = world::figureMap();
    if (!engine || !engine->soundOn() || !core::switches().soundOn || !game::isPlayMode() || !map) return false;
    world::FigureMapSounds& sounds = map->sounds;
    // The comparison includes the limit: a count of 10 is still dropped and 11 passes.
    if (!alwaysPasses(code) && sounds.announcerFrames <= kAnnouncerGapFrames) return true;
    // The gap restarts here, before the marker, file and voice tests, so a request that one of
    // those ends still holds back the codes that follow.
    sounds.announcerFrames = 0;
    if (code == 2) {
        const int32_t marker = markerReader ? markerReader(world::figureServices().localSide()) : 0;
        if (sounds.attackMarkerKnown && sounds.lastAttackMarker == marker) return true;
        sounds.attackMarkerKnown = true;
        sounds.lastAttackMarker = marker;
    }
    const bool recentCheck = checksRecent(code);
    const int32_t id = voiceBankId(kAnnouncerKind, code, 0, recentCheck, nullptr);
    // This must come before the general test below: -1 from a recent check counts as handled and
    // returns true, while without that check it is a failure.
    if (id == -1 && recentCheck) return true;  // heard recently
    if (id < 0) return false;
    const int voice = engine->allocateVoice(id, kAnnouncerPriority, false, true);
    if (voice < 0) return false;
    engine->setVoiceVolume(voice, core::preferences().overallVolume);
    engine->playVoice(voice, 1, 1);
    engine->setVoicePan(voice, 64.0f);
    return true;
}

}  // namespace audio
