/*
 * Turns sound requests noted on figures into voices of the sound engine. requestObjectSound mostly
 * sets flags and a loop code; the per-figure update functions consume them later, playing
 * one-shots and claiming loops. Movement and fire loops share the channels of the figure map's
 * sounds, so figures compete for them, while an ambient voice belongs to its figure.
 * updateFigureSounds drives each frame: counters first, then the figures, then the movement
 * channels, which get their voices only at that last step. Channels hold plain pointers to
 * figures, so releaseFigureSounds must run before a figure goes away.
 */
#include "world/figures/figure_sounds.h"

#include <algorithm>
#include <cstdlib>

#include "core/command_line.h"
#include "core/dice.h"
#include "core/settings.h"
#include "game/game_in_play.h"
#include "rules/type_records.h"
#include "world/building.h"
#include "world/feature.h"
#include "world/figures/army_figure.h"
#include "world/figures/building_figure.h"
#include "world/figures/feature_figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_sound_ids.h"
#include "world/figures/figure_sound_services.h"

namespace world {

namespace {

// Movement sound entries of the water loops.
constexpr int kSplashMoveEntry = 12;
constexpr int kMarshMoveEntry = 13;
// The collapse sounds' entries: two falls and the egg.
constexpr int kFallEntry = 30;
constexpr int kEggEntry = 32;

// A sound engine plays: its sound is on and the program's sound switch too.
bool liveEngine() { return figureSoundServices().engineSoundOn() && core::switches().soundOn; }

// Null while there is no figure map; the callers test for it and then play nothing.
FigureMapSounds* mapSounds() {
    FigureMap* map = figureMap();
    return map ? &map->sounds : nullptr;
}

int overallVolume() { return core::preferences().overallVolume; }

// In range: near the view centre and the figure seen, or the view centre visible.
bool figureInRange(const Figure& figure, const SoundView& view) {
    if (!withinSoundReach(view, figure.tileX, figure.tileY)) return false;
    return figure.seen || figureServices().isCellVisible(view.centreX, view.centreY);
}

// A bare tile has no seen flag as a figure has, so the fog is asked about the tile itself.
bool tileInRange(int x, int y, const SoundView& view) {
    if (!withinSoundReach(view, x, y)) return false;
    const FigureServices& services = figureServices();
    return services.isCellVisible(x, y) || services.isCellVisible(view.centreX, view.centreY);
}

float panAt(const FigureMapSounds& sounds, int index) {
    // An index past either end uses the nearest end entry: -3 reads entry 0.
    return sounds.panTable[static_cast<size_t>(std::clamp(index, 0, kSoundPanSteps - 1))];
}

int volumeAt(const FigureMapSounds& sounds, int index) {
    return sounds.distanceVolumes[static_cast<size_t>(std::clamp(index, 0, kSoundDistanceSteps - 1))];
}

// allocateVoice(id, priority), playVoice(v, 1, 1), pan, volume; -1 when nothing plays.
int playOnce(int32_t id, int priority, float pan, int volume) {
    if (!liveEngine() || id < 0) return -1;
    FigureSoundServices& engine = figureSoundServices();
    const int voice = engine.allocateVoice(id, priority, false, false);
    if (voice < 0) return -1;
    // The one-shot starts with autoRelease 1, and playNear and playAtTile drop the returned
    // handle, so nothing here releases it later.
    engine.playVoice(voice, 1, 1);
    engine.setVoicePan(voice, pan);
    engine.setVoiceVolume(voice, volume);
    return voice;
}

// A one-shot at the figure's near pan and the overall volume.
void playNear(const Figure& figure, int32_t id, int priority) {
    const FigureMapSounds* sounds = mapSounds();
    if (!sounds) return;
    const SoundView view = figureServices().soundView();
    playOnce(id, priority, panAt(*sounds, nearPanIndex(view, figure.tileX)), overallVolume());
}

// A one-shot at a tile's pan and distance volume.
void playAtTile(int x, int y, int32_t id, int priority) {
    const FigureMapSounds* sounds = mapSounds();
    if (!sounds) return;
    const SoundView view = figureServices().soundView();
    playOnce(id, priority, panAt(*sounds, soundPanIndex(view, x)), volumeAt(*sounds, soundDistanceIndex(view, x, y)));
}

// Takes the handle by reference and sets it to -1, so a second call on the same handle does
// nothing.
void releaseVoice(int32_t& voice) {
    if (voice < 0) return;
    figureSoundServices().releaseVoice(voice);
    voice = -1;
}

// Keeps a looping voice at the figure's pan and distance volume.
void followFigure(int voice, const Figure& figure) {
    const bool live = liveEngine();
    const FigureMapSounds* sounds = mapSounds();
    if (!live || !sounds || voice < 0) return;
    const SoundView view = figureServices().soundView();
    FigureSoundServices& engine = figureSoundServices();
    engine.setVoicePan(voice, panAt(*sounds, soundPanIndex(view, figure.tileX)));
    engine.setVoiceVolume(voice, volumeAt(*sounds, soundDistanceIndex(view, figure.tileX, figure.tileY)));
}

// A looping no-steal voice on a bank id at priority 70; -1 when none.
int startLoop(int32_t id) {
    if (!liveEngine() || id < 0) return -1;
    FigureSoundServices& engine = figureSoundServices();
    const int voice = engine.allocateVoice(id, 70, false, true);
    // Loop count -1 with autoRelease 0: whoever stores this handle must release it, unlike the
    // handle of a one-shot.
    if (voice >= 0) engine.playVoice(voice, -1, 0);
    return voice;
}

// ---- movement channels

SoundChannel* channelOf(FigureMapSounds& sounds, const Figure& figure) {
    for (SoundChannel& channel : sounds.movementChannels)
        if (channel.active && channel.figure == &figure) return &channel;
    return nullptr;
}

// Clears only the figure's side of the link. The voice is not released here because the channel
// owns it; the figure's loopVoice is a copy.
void loseLoop(Figure* figure) {
    if (!figure) return;
    figure->sound.loopActive = 0;
    figure->sound.loopVoice = -1;
}

// The voice goes first, as the reset would lose its handle. The figure's own fields are not
// touched, so callers must reset those themselves.
void clearChannel(SoundChannel& channel) {
    releaseVoice(channel.voice);
    channel = SoundChannel{};
}

void stopMovementLoop(Figure& figure) {
    if (FigureMapSounds* sounds = mapSounds())
        if (SoundChannel* channel = channelOf(*sounds, figure)) clearChannel(*channel);
    loseLoop(&figure);
}

// Hands a channel to a figure together with any voice it still plays. A channel without a voice is
// marked for restart, and runMovementChannels then allocates one; with a voice, the loop simply
// carries on for the new owner.
void takeChannel(SoundChannel& channel, Figure& figure, int kind, int distance, int pan) {
    // The former owner must forget the loop, or two figures would name the same voice as theirs.
    if (channel.figure && channel.figure != &figure) loseLoop(channel.figure);
    channel.restart = channel.voice < 0 ? 1 : channel.restart;
    channel.active = true;
    channel.figure = &figure;
    channel.kind = static_cast<int16_t>(kind);
    channel.distance = static_cast<int16_t>(distance);
    channel.pan = static_cast<int16_t>(pan);
    figure.sound.loopActive = 1;
    figure.sound.loopVoice = channel.voice;
}

// Looks for a channel in a fixed order: the figure's own, one already playing this kind, a free
// one, then one whose figure is clearly farther away. If none fits, the figure stays silent and
// tries again at its next update, because its loop code is still set.
void startOrUpdateMovementLoop(Figure& figure, int kind) {
    FigureMapSounds* sounds = mapSounds();
    if (!sounds) return;
    const SoundView view = figureServices().soundView();
    if (!figureInRange(figure, view)) {
        stopMovementLoop(figure);
        return;
    }
    const int d = soundDistanceIndex(view, figure.tileX, figure.tileY);
    const int p = soundPanIndex(view, figure.tileX);
    // A figure that already holds a channel only refreshes its distance and pan; the sound itself
    // is set later in runMovementChannels.
    if (SoundChannel* own = channelOf(*sounds, figure)) {
        own->distance = static_cast<int16_t>(d);
        own->pan = static_cast<int16_t>(p);
        return;
    }
    // The figure holds no channel now, so leftover loop fields are cleared before it competes for
    // a new one.
    loseLoop(&figure);
    if (kind < 0) return;
    for (SoundChannel& channel : sounds->movementChannels) {
        if (!channel.active || channel.kind != kind) continue;
        // Each kind plays on one channel at a time, hence the return whether or not it is taken.
        // The margin of 5 stops two figures at like distances from swapping it back and forth:
        // against a channel at distance 20, a figure at 14 takes it and one at 15 does not.
        if (d < channel.distance - 5) takeChannel(channel, figure, kind, d, p);
        return;
    }
    for (SoundChannel& channel : sounds->movementChannels) {
        if (channel.active) continue;
        takeChannel(channel, figure, kind, d, p);
        return;
    }
    for (SoundChannel& channel : sounds->movementChannels) {
        // Takes the first channel that is more than 5 steps farther, not the farthest: at d = 10 a
        // channel at 15 is kept and one at 16 is taken.
        if (channel.distance <= d + 5) continue;
        // This channel plays another kind, so its voice cannot be handed on. Releasing it sets the
        // handle to -1, which makes takeChannel ask for a restart.
        releaseVoice(channel.voice);
        takeChannel(channel, figure, kind, d, p);
        return;
    }
}

// The terrain's water kind under a walking figure (6 marsh, 7 water), 0 elsewhere or in flight.
int waterKindUnder(const Figure& figure) {
    if (figure.type == kArmyFigure) {
        const ArmyFigureUnit* unit = static_cast<const ArmyFigure&>(figure).unit();
        if (unit && unit->flies()) return 0;
    }
    const int terrain = figureServices().terrainKind(figure.tileX, figure.tileY);
    return terrain == 6 || terrain == 7 ? terrain : 0;
}

// Gives the claimed channels their voices and applies the pan and distance that the figures stored
// in them. Without a live engine the channels are left as they are.
void runMovementChannels(FigureMapSounds& sounds) {
    if (!liveEngine()) return;
    FigureSoundServices& engine = figureSoundServices();
    for (SoundChannel& channel : sounds.movementChannels) {
        // Clears channels whose parts disagree: active without a figure, or inactive but still
        // holding a voice that would otherwise play on.
        if ((channel.active && !channel.figure) || (!channel.active && channel.voice >= 0)) {
            clearChannel(channel);
            continue;
        }
        if (!channel.active) continue;
        Figure& figure = *channel.figure;
        const int water = waterKindUnder(figure);
        // The loop depends on the ground as well as on the unit. When a figure walks from dry
        // ground (0) into marsh (6), the voice is released and restarted with entry 13, and
        // onWater becomes 6, so the next frame leaves it alone. The same test catches a channel
        // handed to a figure on other ground.
        if (channel.voice >= 0 && water != channel.onWater) {
            releaseVoice(channel.voice);
            channel.restart = 1;
        }
        if (channel.restart) {
            int32_t id = -1;
            // Water replaces the unit's own movement sound. On other ground a kind outside 0 to 32
            // has no sound, so id stays -1 and no voice is asked for.
            if (water == 6) id = engine.movementSound(kMarshMoveEntry);
            else if (water == 7) id = engine.movementSound(kSplashMoveEntry);
            else if (channel.kind >= 0 && channel.kind < kMovementSoundKinds) id = engine.movementSound(channel.kind);
            const int voice = id >= 0 ? engine.allocateVoice(id, 10, false, true) : -1;
            // Without a voice the channel is given up rather than held silent, so that another
            // figure can claim it. No handle is lost by the reset, since a restart is set only
            // when the channel has no voice.
            if (voice < 0) {
                loseLoop(&figure);
                channel = SoundChannel{};
                continue;
            }
            engine.playVoice(voice, -1, 0);
            channel.voice = voice;
            channel.restart = 0;
            channel.onWater = static_cast<uint8_t>(water);
            figure.sound.loopVoice = voice;
        }
        engine.setVoicePan(channel.voice, panAt(sounds, channel.pan));
        engine.setVoiceVolume(channel.voice, volumeAt(sounds, channel.distance));
    }
}

// ---- fire channels

void releaseFire(Figure& figure) {
    if (figure.sound.fireVoice < 0) return;
    if (FigureMapSounds* sounds = mapSounds()) {
        for (SoundChannel& channel : sounds->fireChannels) {
            if (channel.figure == &figure && channel.voice == figure.sound.fireVoice) {
                clearChannel(channel);
                figure.sound.fireVoice = -1;
                return;
            }
        }
    }
    figure.sound.fireVoice = -1;  // no channel holds it any longer
}

// Runs at each update while the fire flag is set. Leaving the range releases the voice but not the
// flag, so the fire is heard again once the figure is back in range.
void updateFire(Figure& figure) {
    FigureMapSounds* sounds = mapSounds();
    if (!sounds) return;
    const SoundView view = figureServices().soundView();
    if (!figureInRange(figure, view)) {
        releaseFire(figure);
        return;
    }
    const int d = soundDistanceIndex(view, figure.tileX, figure.tileY);
    const int p = soundPanIndex(view, figure.tileX);
    if (figure.sound.fireVoice < 0) {
        SoundChannel* taken = nullptr;
        for (SoundChannel& channel : sounds->fireChannels) {
            if (channel.active) continue;
            const int voice = startLoop(kFireSound);
            // The channel has not been changed yet, so a failed start leaves it free and the next
            // update tries again.
            if (voice < 0) return;
            channel.voice = voice;
            taken = &channel;
            break;
        }
        if (!taken) {
            // Both busy: one channel is taken over with the voice it plays.
            for (SoundChannel& channel : sounds->fireChannels) {
                if (channel.distance <= d - 5) continue;
                // The former owner loses its handle while the voice plays on, as all fires use the
                // same sound. If it kept the handle, both figures would pan the one voice.
                if (channel.figure && channel.figure != &figure) channel.figure->sound.fireVoice = -1;
                taken = &channel;
                break;
            }
        }
        if (!taken) return;
        taken->active = true;
        taken->kind = 7;
        taken->figure = &figure;
        figure.sound.fireVoice = taken->voice;
    }
    // The stored distance must stay current, because other burning figures compare theirs with it
    // when no channel is free.
    for (SoundChannel& channel : sounds->fireChannels) {
        if (channel.figure != &figure) continue;
        channel.distance = static_cast<int16_t>(d);
        channel.pan = static_cast<int16_t>(p);
    }
    followFigure(figure.sound.fireVoice, figure);
}

// ---- looping ambience of buildings and features

void updateAmbientLoop(Figure& figure, int kind, int type) {
    const SoundView view = figureServices().soundView();
    if (!figureInRange(figure, view)) {
        releaseVoice(figure.sound.ambientVoice);
        figure.sound.ambientOn = 0;
        return;
    }
    if (figure.sound.ambientVoice < 0) {
        figure.sound.ambientVoice = startLoop(figureSoundServices().voiceBankId(kind, type, 0, false, nullptr));
        figure.sound.ambientOn = figure.sound.ambientVoice >= 0 ? 1 : 0;
    }
    followFigure(figure.sound.ambientVoice, figure);
}

// Reads and clears a request in one step. Callers put it first in their conditions, so a request
// that then fails the range or gap test is dropped, not postponed.
bool take(uint8_t& flag) {
    const bool was = flag != 0;
    flag = 0;
    return was;
}

// The counter must exceed the gap, and it restarts only on success: with a gap of 10, a count of
// 10 fails, while 11 passes and goes back to 0.
bool passCounter(int32_t& counter, int gap) {
    if (counter <= gap) return false;
    counter = 0;
    return true;
}

// Tries the variants from the highest down, each needing a roll above its threshold and not being
// the previous one. With level 3 and thresholds 70 and 40, a roll of 80 gives 3, or 2 if 3 came
// last; a roll of 30 gives 1, or 2 if 1 came last. Above level 1 the previous variant is thus
// never repeated.
int responseVariant(const int* thresholds, int level, int roll, int previous) {
    level = std::clamp(level, 1, 4);
    if (level == 1) return 1;
    for (int v = level; v >= 2; --v)
        if (roll > thresholds[level - v] && previous != v) return v;
    return previous == 1 ? 2 : 1;
}

// The army figure's voice bank type: its army type, or the count plus the side for a hero.
struct ArmyVoice {
    int type = -1;
    int level = 1;
    const char* name = nullptr;
};

// A hero counts as level 4 whatever its response level. A figure without a unit keeps the
// defaults: type -1, level 1 and no name.
ArmyVoice armyVoice(const ArmyFigure& figure) {
    ArmyVoice voice;
    const ArmyFigureUnit* unit = figure.unit();
    if (!unit) return voice;
    voice.type = unit->soundType();
    voice.level = unit->isHero() ? 4 : unit->responseLevel();
    voice.name = unit->voiceName();
    return voice;
}


}  // namespace

// Play mode is required too; outside it updateFigureSounds returns early and the gap counters
// stand still.
bool figureSoundsOn() { return liveEngine() && game::isPlayMode() != 0; }

// Row level - 1 holds the thresholds, highest variant first. At level 4 with previous variant 2, a
// roll of 65 fails 72 but beats 60, so variant 3 is chosen.
int selectResponseVariant(int level, int roll, int previous) {
    static constexpr int kThresholds[4][3] = {{0, 0, 0}, {55, 0, 0}, {70, 40, 0}, {72, 60, 40}};
    const int l = std::clamp(level, 1, 4);
    return responseVariant(kThresholds[l - 1], l, roll, previous);
}

// Works like selectResponseVariant, but with higher thresholds at levels 3 and 4, so the upper
// variants come up less often: variant 4 needs a roll above 92 instead of 72.
int orderResponseVariant(int level, int roll, int previous) {
    static constexpr int kThresholds[4][3] = {{0, 0, 0}, {55, 0, 0}, {90, 50, 0}, {92, 80, 45}};
    const int l = std::clamp(level, 1, 4);
    return responseVariant(kThresholds[l - 1], l, roll, previous);
}

// Notes a request on the figure for its next sound update and starts no voice itself. Speech, fire
// and collapse codes set flags of their own; what is left follows the loop rule at the end, where
// a movement loop may be stopped at once.
void requestObjectSound(Figure* figure, int on, int code) {
    if (!figure) return;
    FigureSoundState& s = figure->sound;
    // During a scripted scene every code but 1, 2 and -1 is dropped, and that includes requests
    // with on = 0.
    if (figureSoundServices().sceneRunning() && code != 1 && code != 2 && code != -1) return;
    const int speech = core::preferences().unitSpeech;
    const bool speechCode = (code >= 4 && code <= 6) || (code >= 10 && code <= 15);
    bool handled = false;
    if (speechCode && speech > 0) {
        handled = true;
        // At speech setting 1, selections and orders are noted only on a roll of 2 or less; the
        // other speech codes ignore this result. At 2 or more no roll is made.
        const bool reducedPass = speech >= 2 || core::rollMachineDice(1, 5, 0) <= 2;
        switch (code) {
            case kObjectSoundSelect:
                if (reducedPass) s.select = 1;
                break;
            case kObjectSoundOrder:
                if (reducedPass) s.order = 1;
                break;
            case kObjectSoundReady: s.ready = 1; break;
            case kObjectSoundDeathblow:
                if (figureSoundServices().gameScreenRunning()) s.deathblow = 1;
                break;
            case kObjectSoundUnitAmbient:
                if (figureSoundServices().gameScreenRunning()) s.unitAmbient = 1;
                break;
            case kObjectSoundBuild: {
                const bool heroUnit = figure->type == kArmyFigure && static_cast<ArmyFigure*>(figure)->unit() &&
                                      static_cast<ArmyFigure*>(figure)->unit()->isHero();
                // A hero's build request becomes a conversion request, so its update plays
                // voice-bank kind 14 instead of 12.
                if (heroUnit) s.conversion = 1;
                else s.build = 1;
                break;
            }
            case kObjectSoundCantBuild: s.cantBuild = 1; break;
            case kObjectSoundConversion: s.conversion = 1; break;
            default: break;  // 10: nothing is played
        }
    } else if (code == kObjectSoundFire) {
        s.fire = 1;
        handled = true;
    } else if (code == kObjectSoundFireOut) {
        s.fireOut = 1;
        handled = true;
    } else if (code == kObjectSoundCollapse) {
        s.collapse = 1;
        handled = true;
    }
    if (handled) return;

    // The generic rule: the movement loop and the stored code.
    if (on == 0) {
        // Turning off ends whatever loop code is stored, without comparing it with the code passed
        // in.
        if (s.loopCode == kObjectSoundMove) stopMovementLoop(*figure);
        s.loopCode = -1;
        s.loopRequested = 0;
        return;
    }
    if (s.loopActive && s.loopCode == code) {
        s.loopRequested = 1;
        return;
    }
    // The channel has to be freed here: updateArmyFigureSound acts only on the move code and -1,
    // so under any other stored code the movement loop would keep playing.
    if (s.loopCode == kObjectSoundMove && code != kObjectSoundMove) stopMovementLoop(*figure);
    s.loopCode = static_cast<int16_t>(code);
    s.loopRequested = 1;
}

// Consumes the figure's requests in a fixed order. Conversion, build and can't-build answers play
// wherever the figure is and without a gap; the others must pass a range test, a frame gap or
// both.
void updateArmyFigureSound(ArmyFigure& figure) {
    FigureMapSounds* sounds = mapSounds();
    if (!sounds) return;
    FigureSoundState& s = figure.sound;
    const ArmyVoice voice = armyVoice(figure);
    const SoundView view = figureServices().soundView();
    const bool inRange = figureInRange(figure, view);
    if (take(s.conversion)) playNear(figure, figureSoundServices().voiceBankId(14, voice.type, 0, false, voice.name), 130);
    if (take(s.build)) playNear(figure, figureSoundServices().voiceBankId(12, voice.type, 0, false, voice.name), 130);
    if (take(s.cantBuild)) playNear(figure, figureSoundServices().voiceBankId(12, voice.type, 1, false, voice.name), 130);
    if (take(s.unitAmbient) && inRange)
        playAtTile(figure.tileX, figure.tileY, figureSoundServices().voiceBankId(11, voice.type, 0, false, nullptr), 10);
    // Deathblows, selections and orders share one counter for the whole map, so an answer from one
    // figure also holds back those of the others. A deathblow out of range fails before the
    // counter is touched.
    if (take(s.deathblow) && inRange && passCounter(sounds->responseFrames, kDeathGapFrames))
        playAtTile(figure.tileX, figure.tileY, figureSoundServices().voiceBankId(9, voice.type, 0, false, voice.name), 30);
    if (take(s.select) && passCounter(sounds->responseFrames, kResponseGapFrames)) {
        const int v = selectResponseVariant(voice.level, core::rollMachineDice(1, 100, 0), s.selectVariant);
        // The variant is remembered so that the next choice can avoid it; level 1 has only variant
        // 1, so there is nothing to remember.
        if (voice.level > 1) s.selectVariant = static_cast<int8_t>(v);
        playNear(figure, figureSoundServices().voiceBankId(2, voice.type, v, false, voice.name), 100);
    }
    if (take(s.order) && passCounter(sounds->responseFrames, kResponseGapFrames)) {
        const int v = orderResponseVariant(voice.level, core::rollMachineDice(1, 100, 0), s.orderVariant);
        if (voice.level > 1) s.orderVariant = static_cast<int8_t>(v);
        playNear(figure, figureSoundServices().voiceBankId(3, voice.type, v, false, voice.name), 100);
    }
    if (take(s.ready) && passCounter(sounds->readyFrames, kReadyGapFrames))
        playNear(figure, figureSoundServices().voiceBankId(5, voice.type, 0, false, nullptr), 100);

    if (s.loopCode == -1) {
        if (s.loopActive) stopMovementLoop(figure);
    } else if (s.loopCode == kObjectSoundMove) {
        const ArmyFigureUnit* unit = figure.unit();
        // Without a unit the kind is -1: a channel already held is still refreshed, but no new one
        // is claimed.
        startOrUpdateMovementLoop(figure, unit ? unit->movementSoundKind() : -1);
    }
}

void updateBuildingFigureSound(BuildingFigure& figure) {
    FigureMapSounds* sounds = mapSounds();
    if (!sounds) return;
    FigureSoundState& s = figure.sound;
    const Building* building = figure.building();
    const int type = building ? building->typeIndex : -1;
    if (take(s.select) && passCounter(sounds->responseFrames, kResponseGapFrames)) {
        // With underConstruction at 1, the building sound plays up to 89 percent and the type's
        // own answer from 90 on; with any other nonzero value it plays at every percentage.
        const bool building8 = building && building->underConstruction &&
                               !(building->underConstruction == 1 && building->constructionPercent > 89);
        playNear(figure, building8 ? kBuildSound : figureSoundServices().voiceBankId(0, type, 0, false, nullptr), 100);
    }
    const rules::BuildingType* row = figure.buildingType();
    if (row && row->soundKind != 0 && type >= 0) updateAmbientLoop(figure, 1, type);
    // Comes before the fire test so that fire and fire-out noted in the same frame end in silence.
    // The fire flag is not consumed by playing; it stays set until this point clears it.
    if (take(s.fireOut)) {
        s.fire = 0;
        releaseFire(figure);
    }
    if (s.fire) updateFire(figure);
    if (take(s.collapse)) {
        const SoundView view = figureServices().soundView();
        if (figureInRange(figure, view)) {
            const bool egg = figure.code == rules::makeTypeCode("BMEG");
            // An ordinary building draws entry 30 or 31 from a roll of 1 or 2; the egg has entry
            // 32, the last valid one.
            const int entry = egg ? kEggEntry : kFallEntry + core::rollMachineDice(1, 2, 0) - 1;
            playAtTile(figure.tileX, figure.tileY, figureSoundServices().movementSound(entry), 141);
        }
    }
}

void updateFeatureFigureSound(FeatureFigure& figure) {
    if (!core::preferences().environmentalSounds) return;
    const rules::FeatureType* row = figure.featureType();
    const Feature* feature = figure.feature();
    if (!row || !row->ambientSound || !feature || feature->featureRow < 0) return;
    // The feature's row number serves as the type within voice-bank kind 4, where buildings use
    // kind 1 with their type index.
    updateAmbientLoop(figure, 4, feature->featureRow);
}

// Cuts every link between the figure and the channels. runMovementChannels follows the figure
// pointer of each active channel, so one left behind would lead to a figure that is gone.
void releaseFigureSounds(Figure& figure) {
    FigureSoundState& s = figure.sound;
    if (FigureMapSounds* sounds = mapSounds()) {
        for (SoundChannel& channel : sounds->movementChannels)
            if (channel.figure == &figure) clearChannel(channel);
        for (SoundChannel& channel : sounds->fireChannels)
            if (channel.figure == &figure) clearChannel(channel);
    }
    s.loopVoice = -1;  // its channel's voice, released with the channel
    s.loopActive = 0;
    s.fireVoice = -1;
    // The ambient voice is in no channel, so it is released directly, even when there is no figure
    // map.
    releaseVoice(s.ambientVoice);
    s.ambientOn = 0;
    s.loopCode = -1;
    s.loopRequested = 0;
}

// Called by the engine when it takes a voice away. The handle is no longer ours, so channel and
// figure forget it without releasing it, and the figure can claim a channel again at its next
// update.
void figureSoundStolen(int voice) {
    FigureMapSounds* sounds = mapSounds();
    if (!sounds || voice < 0) return;
    for (SoundChannel& channel : sounds->movementChannels) {
        if (channel.voice != voice) continue;
        loseLoop(channel.figure);
        channel = SoundChannel{};
    }
    for (SoundChannel& channel : sounds->fireChannels) {
        if (channel.voice != voice) continue;
        if (channel.figure) channel.figure->sound.fireVoice = -1;
        channel = SoundChannel{};
    }
}

// Plays at once instead of setting a flag, and has no frame gap, so attacks in quick succession
// each ask for a voice.
void playAttackSound(const Figure& figure, int soundClass, int variant) {
    if (!figureSoundsOn() || !core::preferences().combatSounds) return;
    if (!figureInRange(figure, figureServices().soundView())) return;
    playAtTile(figure.tileX, figure.tileY, figureSoundServices().voiceBankId(7, soundClass, variant, false, nullptr), 30);
}

void playDeathSound(int type, int x, int y) {
    FigureMapSounds* sounds = mapSounds();
    if (!sounds || !figureSoundsOn()) return;
    if (!tileInRange(x, y, figureServices().soundView())) return;
    // Tested after the range, so that a death too far away to be heard does not use up the gap for
    // one nearby.
    if (!passCounter(sounds->deathFrames, kDeathGapFrames)) return;
    playAtTile(x, y, figureSoundServices().voiceBankId(8, type, 0, false, nullptr), 30);
}

void playMissileSound(int type, int x, int y) {
    if (!figureSoundsOn() || !tileInRange(x, y, figureServices().soundView())) return;
    playAtTile(x, y, figureSoundServices().voiceBankId(16, type, 0, false, nullptr), 10);
}

// The caller chooses the voice-bank kind and the priority; only the sound switches, the play mode
// and the range are checked here.
void playFigureBankSound(const Figure& figure, int kind, int type, int variant, int priority) {
    if (!figureSoundsOn() || !figureInRange(figure, figureServices().soundView())) return;
    playAtTile(figure.tileX, figure.tileY, figureSoundServices().voiceBankId(kind, type, variant, false, nullptr), priority);
}

void updateFigureSounds() {
    FigureMap* map = figureMap();
    if (!map || !figureSoundsOn()) return;
    FigureMapSounds& sounds = map->sounds;
    FigureSoundServices& engine = figureSoundServices();
    engine.setVoiceStolenCallback(figureSoundStolen);
    // The gaps are measured in runs of this function. The counters advance before the figures
    // update, so a request made now already counts this frame.
    ++sounds.responseFrames;
    ++sounds.deathFrames;
    ++sounds.announcerFrames;
    ++sounds.readyFrames;
    map->forEachFigure([](Figure& figure) { figure.updateSound(); });
    // Runs after all figures have updated, when the contest for channels is settled. A channel
    // that passed from one figure to another in this frame is then started or moved once, for its
    // final owner.
    runMovementChannels(sounds);
    engine.updateTerrainAmbience();
}

}  // namespace world
