// The hero's voice lines and heartbeat.
#include "audio/hero_sounds.h"

#include <cstdlib>

#include "audio/sound_engine.h"
#include "audio/sound_sets.h"
#include "core/command_line.h"
#include "core/dice.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "game/game_mode.h"
#include "platform/clock.h"
#include "rules/type_records.h"
#include "world/figures/figure_base.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/object_registry.h"
#include "world/unit.h"

namespace audio {

namespace {

constexpr int kSpellKind = 13;
constexpr int kManaKind = 15;
constexpr uint32_t kSteadyMs = 5000;
constexpr int kFadeStep = 5;

LocalHeroReader heroReader = nullptr;

// With no living hero only the side is filled in and alive stays false, so callers test alive
// before using the rest. A hero without a figure is placed at column 0.
LocalHeroState worldHero() {
    LocalHeroState state;
    state.side = world::figureServices().localSide();
    const world::Unit* hero = world::currentLivingHero(state.side);
    if (!hero) return state;
    state.alive = true;
    state.health = hero->hitPoints();
    state.maxHealth = hero->maxHitPoints(1);
    state.tileX = hero->figure ? hero->figure->tileX : 0;
    return state;
}

LocalHeroState localHero() { return heroReader ? heroReader() : worldHero(); }

// The engine when a game runs with sound on; null otherwise.
SoundEngine* gameSoundEngine() {
    SoundEngine* engine = soundEngine();
    if (!engine || !engine->soundOn() || !core::switches().soundOn || !game::isPlayMode()) return nullptr;
    return engine;
}

// Leaves lastHealth alone, so a heartbeat silenced here starts again only once health is below the
// value it last compared with.
void silence(SoundEngine* engine, world::HeartbeatState& beat) {
    if (beat.voice >= 0 && engine) {
        engine->stopVoice(beat.voice);
        engine->releaseVoice(beat.voice);
    }
    beat.voice = -1;
    beat.step = -1;
    beat.beating = false;
    beat.fading = false;
}

// One beat at the state's volume, taking the fast or the slow sound as the step needs.
void beat(SoundEngine& engine, world::HeartbeatState& state, uint32_t now) {
    // The step indexes the table unchecked, so callers must have chosen one; beating is true only
    // while step is 0 or more.
    const bool fast = state.steps[static_cast<size_t>(state.step)].fast != 0;
    // A voice is kept from beat to beat and given up only when the sound changes between fast and
    // slow, because the sound is fixed when the voice is allocated.
    if (state.voice >= 0 && state.fastSound != fast) {
        engine.stopVoice(state.voice);
        engine.releaseVoice(state.voice);
        state.voice = -1;
    }
    if (state.voice < 0) {
        const HeartbeatSounds& sounds = heartbeatSounds();
        state.voice = engine.allocateVoice(fast ? sounds.fast : sounds.slow, kHeartbeatPriority, false, true);
        state.fastSound = fast;
    }
    // Set before the voice test, so a beat that got no voice waits a full interval before the next
    // try.
    state.lastBeat = now;
    if (state.voice < 0) return;
    engine.setVoiceVolume(state.voice, state.volume);
    engine.playVoice(state.voice, 1, 0);
}

}  // namespace

void setLocalHeroReader(LocalHeroReader reader) { heroReader = reader; }

void playHeroVoice(int which) {
    SoundEngine* engine = gameSoundEngine();
    world::FigureMap* map = world::figureMap();
    if (!engine || !map || (which != 0 && which != 1)) return;
    const LocalHeroState hero = localHero();
    if (!hero.alive) return;
    const int type = rules::typeTables().armyCount + hero.side;
    int32_t id = -1;
    if (which == 0) {
        // This machine's dice: what one machine hears must not move the shared game dice.
        const int32_t roll = core::rollMachineDice(1, 100, 0);
        // Rolls 1 to 50 give variant 1, 51 to 90 variant 2 and 91 to 100 variant 3, which is 50,
        // 40 and 10 in 100.
        const int variant = roll > 90 ? 3 : roll > 50 ? 2 : 1;
        id = voiceBankId(kSpellKind, type, variant, false, nullptr);
    } else {
        id = voiceBankId(kManaKind, type, 0, false, nullptr);
    }
    if (id < 0) return;
    const int voice = engine->allocateVoice(id, kHeroVoicePriority, false, false);
    if (voice < 0) return;
    const world::SoundView view = world::figureServices().soundView();
    engine->setVoicePan(voice, map->sounds.panTable[static_cast<size_t>(world::soundPanIndex(view, hero.tileX))]);
    engine->setVoiceVolume(voice, core::preferences().overallVolume);
    engine->playVoice(voice, 1, 1);
}

void buildHeartbeatSteps(world::HeartbeatState& state, int maxHealth) {
    for (int i = 0; i < world::kHeartbeatSteps; ++i) {
        world::HeartbeatStep& step = state.steps[static_cast<size_t>(i)];
        // The division truncates before the multiplication: a maximum of 100 gives 9, so the
        // thresholds run 9, 18, 27 up to 90. A maximum below 11 makes them all 0, and a living
        // hero then never beats.
        step.threshold = static_cast<int16_t>(maxHealth / 11 * (i + 1));
        step.volume = static_cast<int16_t>(125 - 10 * i);
        step.interval = static_cast<int16_t>(300 + 70 * i);
        step.fast = i < 5 ? 1 : 0;
    }
    state.built = true;
}

void updateHeroHeartbeat() {
    if (!core::preferences().heroHeartbeat) return;
    world::FigureMap* map = world::figureMap();
    SoundEngine* engine = gameSoundEngine();
    if (!map || !engine) return;
    world::HeartbeatState& state = map->sounds.heartbeat;
    const LocalHeroState hero = localHero();
    if (!hero.alive) {
        silence(engine, state);
        return;
    }
    if (!state.built) buildHeartbeatSteps(state, hero.maxHealth);
    const uint32_t now = platform::timeGetTime();
    // The step is tested first because -1 must not index the table. The unsigned difference stays
    // right when the millisecond clock wraps. Until the interval has passed, a change of health is
    // not looked at either.
    if (state.step >= 0 && now - state.lastBeat < static_cast<uint32_t>(state.steps[static_cast<size_t>(state.step)].interval))
        return;
    // A difference of one point is ignored while a step is set, but small losses add up because
    // lastHealth moves only when a step is chosen: 50 to 49 does nothing, 48 then counts.
    const bool changed = std::abs(hero.health - state.lastHealth) > 1 || state.step < 0;
    // A loss can start the beating; a gain matters only while it already beats, to move it to a
    // calmer step or end it.
    if (changed && (hero.health < state.lastHealth || state.beating)) {
        int chosen = -1;
        // Thresholds rise with the index, so the first one above the health is the most urgent
        // that fits. With a maximum of 100, health 20 passes 9 and 18 and takes step 2: volume
        // 105, interval 440 ms, fast. Health equal to a threshold goes to the next step.
        for (int i = 0; i < world::kHeartbeatSteps && chosen < 0; ++i) {
            if (state.steps[static_cast<size_t>(i)].threshold > hero.health) chosen = i;
        }
        if (chosen < 0) {
            // Above every threshold: no beat, and the health compared with stays as it was.
            state.step = -1;
            state.beating = false;
            state.fading = false;
            return;
        }
        state.step = chosen;
        state.lastHealth = hero.health;
        state.volume = state.steps[static_cast<size_t>(chosen)].volume;
        // Every newly chosen step restarts the steady period and returns to full step volume,
        // which ends a fade in progress.
        state.startTime = now;
        state.beating = true;
        state.fading = false;
        beat(*engine, state, now);
        return;
    }
    if (!state.beating) return;
    if (now - state.startTime >= kSteadyMs) {
        // Tested before subtracting, so the volume never reaches 0: from 105 the beats fade
        // through 100 and 95 down to 5, and the next one releases the voice instead.
        if (state.volume - kFadeStep <= 0) {
            silence(engine, state);
            return;
        }
        state.volume = static_cast<int16_t>(state.volume - kFadeStep);
        state.fading = true;
    }
    beat(*engine, state, now);
}

bool setHeartbeatHealth(int health) {
    // A value well above the hero's real health makes the next check see a loss, so an already
    // wounded hero starts beating at once.
    if (world::FigureMap* map = world::figureMap()) map->sounds.heartbeat.lastHealth = health;
    return true;
}

}  // namespace audio
