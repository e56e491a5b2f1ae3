/*
 * Plays one scripted scene at a time, made of event lists with one list per actor. startScene
 * stores the scene, the actors and a callback in the single player object; tickScene then advances
 * the clock and looks for due events, which runSceneEvent carries out. Speech ties events
 * together: its text becomes the chain name, events of that name run at their times while the
 * voice plays, and its end releases those that wait for the name. endScene stops play and calls
 * the callback, but the pointers stay until forgetScene or another startScene, so the scene and
 * figures must live that long.
 */
#include "campaign/scene_player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "audio/sound_engine.h"
#include "campaign/trigger_runtime.h"
#include "core/app_globals.h"
#include "core/game_clock.h"
#include "game/game_mode.h"
#include "gfx/display.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/game_screen.h"
#include "ui/map_action.h"
#include "ui/popup_window.h"
#include "view/game_view.h"
#include "view/world_effects.h"
#include "world/building.h"
#include "world/figures/army_figure.h"
#include "world/figures/figure_map.h"
#include "world/figures/figure_services.h"
#include "world/figures/figure_sounds.h"
#include "world/object_registry.h"
#include "world/unit.h"
#include "world/world_state.h"

namespace campaign {
namespace {

constexpr int kDayNightStep = 3;  // the step length of the scene's nightfall and daybreak
constexpr int kCentrePan = 64;
constexpr int kDirections = 8;

struct ScenePlayer {
    Scene* scene = nullptr;
    SceneActors actors{};
    // Set by endScene and cleared by replacing the whole player. The event loops test it after
    // each event, because any event may end the scene.
    bool stopped = false;
    uint32_t lastUpdate = 0;
    // The handle of the speech being waited for, kNoVoice when there is none, or kFailedVoice
    // after a speech that could not be played.
    int32_t waitedVoice = kNoVoice;
    // The name of the latest speech; triggered below takes it over when that speech ends. Both
    // have one byte more than an event's name field, for the terminator.
    char chain[kSceneNameBytes + 1] = {};
    char triggered[kSceneNameBytes + 1] = {};
    world::GameObject* speaker = nullptr;
    SceneCallback callback = nullptr;
    uint8_t argument = 0;
    bool stepFlag = false;
};
ScenePlayer player;

// A name field of an event, which need not be terminated.
std::string_view field(const char (&text)[kSceneNameBytes]) { return {text, strnlen(text, kSceneNameBytes)}; }

void setName(char (&to)[kSceneNameBytes + 1], std::string_view from) {
    const size_t n = std::min(from.size(), static_cast<size_t>(kSceneNameBytes));
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Guards the loops that index the events by count: a list whose count is negative or above
// kSceneEvents is skipped whole, not cut to the limit.
bool listRuns(const Scene& scene, int list) {
    return scene.listActive[list] != 0 && scene.eventCounts[list] >= 0 && scene.eventCounts[list] <= kSceneEvents;
}

// --- actors and named objects ----------------------------------------------------------------

world::Unit* unitOf(world::Figure* figure) {
    // The figure's type and its owner's kind are both tested because the static_cast below checks
    // nothing itself.
    if (!figure || figure->type != world::kArmyFigure || !figure->owner || figure->owner->kind != world::kUnit)
        return nullptr;
    return static_cast<world::Unit*>(figure->owner);
}

world::Building* buildingOf(world::Figure* figure) {
    if (!figure || figure->type != world::kBuildingFigure || !figure->owner || figure->owner->kind != world::kBuilding)
        return nullptr;
    return static_cast<world::Building*>(figure->owner);
}

std::string_view ownName(const char* text, size_t size) { return {text, strnlen(text, size)}; }

// The first unit or building figure of the map rows whose object is named `name`.
world::Figure* findNamedFigure(std::string_view name) {
    world::FigureMap* map = world::figureMap();
    if (!map) return nullptr;
    // Rows are searched from 0 upwards, so of two objects with the same name the one in the lower
    // row is taken.
    for (int row = 0; row < map->figureRowCount(); ++row) {
        for (world::Figure* f = map->firstFigureInRow(row); f; f = f->rowNext) {
            if (const world::Unit* u = unitOf(f); u && ownName(u->stats.name, sizeof u->stats.name) == name) return f;
            if (const world::Building* b = buildingOf(f);
                b && ownName(b->stats.customName, sizeof b->stats.customName) == name)
                return f;
        }
    }
    return nullptr;
}

world::GameObject* namedObject(const SceneEvent& e) {
    world::Figure* f = findNamedFigure(field(e.text));
    // A figure that was found has an owner, since unitOf and buildingOf both demand one.
    return f ? f->owner : nullptr;
}

// --- the world, the view and the sound ---------------------------------------------------------

void reapSounds() {
    if (audio::SoundEngine* engine = audio::soundEngine()) engine->reapFinishedSounds();
}

void stopVoice(int32_t voice) {
    audio::SoundEngine* engine = audio::soundEngine();
    if (engine && voice >= 0) engine->stopVoice(voice);
}

float panForColumn(int column) {
    const world::FigureMap* map = world::figureMap();
    if (!map) return static_cast<float>(kCentrePan);
    const int index = world::nearPanIndex(world::figureServices().soundView(), column);
    // The clamp keeps the index inside the table, so a column beyond its range is heard from the
    // nearest end.
    return map->sounds.panTable[static_cast<size_t>(std::clamp(index, 0, world::kSoundPanSteps - 1))];
}

// The speech from the campaign speech archive, else "Data\" + name as a loose file; -1 when
// neither plays. Only a bare file name is looked for.
int32_t playSpeech(std::string_view name, int column) {
    const std::string file(name);
    if (!platform::isSafeFileName(file)) return -1;
    const float pan = panForColumn(column);
    int voice = audio::playSoundFile(file.c_str(), 1, false, pan, kSceneSpeechVolume, audio::kSourceCampaign);
    if (voice < 0) {
        const std::string loose = "Data\\" + file;
        voice = audio::playSoundFile(loose.c_str(), 1, false, pan, kSceneSpeechVolume, audio::kSourceLooseFile);
    }
    return voice;
}

void centreView(int x, int y) {
    if (view::GameView* v = view::gameView()) v->centreViewOn(x, y);
}

// One axis of a glide step: up to 3 tiles towards the target.
int glideStep(int from, int to) {
    // From 10 to 18 the steps are 13, 16 and 18. The clamp lets the last step land exactly on the
    // target, which is what ends the loop in glideViewTo.
    const int d = to - from;
    return from + std::clamp(d, -3, 3);
}

void glideViewTo(int x, int y) {
    view::GameView* v = view::gameView();
    if (!v) return;
    int cx = v->viewCentreX(), cy = v->viewCentreY();
    // If either axis is farther away than the reach, the view jumps there in one go, which bounds
    // how long the glide below can last.
    if (std::abs(x - cx) > kSceneGlideReach || std::abs(y - cy) > kSceneGlideReach) {
        v->centreViewOn(x, y);
        return;
    }
    // The loop counts with its own cx and cy and does not read the view's centre again, so it ends
    // even if the view does not land exactly where it was sent. It blocks until then: no other
    // scene event runs, and each step has to update, draw and wait for itself.
    while (cx != x || cy != y) {
        cx = glideStep(cx, x);
        cy = glideStep(cy, y);
        v->centreViewOn(cx, cy);
        v->updateView();
        v->renderFrame(-1, -1, -1, -1);
        platform::sleepMs(kSceneGlideStepMs);
    }
}

void drawPrecipitation() {
    view::WorldEffects* effects = view::worldEffects();
    view::GameView* v = view::gameView();
    if (effects && v && effects->weather().isPrecipitating()) effects->weather().drawRainDrops(*v);
}

// The actor's object alone in the selection (its select operation without sound).
void selectAloneQuietly(world::GameObject* o) {
    if (o) o->selectAlone(false);
}

// --- the chain ---------------------------------------------------------------------------------

void speak(Scene& scene, const SceneEvent& e, world::Figure& actor);

// Every enabled, not-done event named like the chain runs now: the scene's end last.
void runChainNow() {
    // Event times are not looked at here: an event set for 5000 ms into the speech runs at once,
    // and so does one that waits for the name.
    Scene* scene = player.scene;
    if (!scene) return;
    char chain[kSceneNameBytes + 1];
    // A copy is compared, because an event run below may speak and overwrite player.chain while
    // the loops are still going.
    std::memcpy(chain, player.chain, sizeof chain);
    // An end event stops the player and makes the loops return, so the first pass runs the other
    // kinds before any end event gets its turn.
    for (const bool ending : {false, true}) {
        for (int l = 0; l < kSceneActors; ++l) {
            if (!listRuns(*scene, l)) continue;
            for (int i = 0; i < scene->eventCounts[l]; ++i) {
                SceneEvent& e = scene->events[l][i];
                if (!e.enabled || e.done || field(e.name) != chain || (e.kind == kSceneEnd) != ending) continue;
                e.fired = 1;
                runSceneEvent(l, i);
                if (player.stopped) return;
            }
        }
    }
}

void speak(Scene& scene, const SceneEvent& e, world::Figure& actor) {
    setName(player.chain, field(e.text));
    const int32_t voice = playSpeech(field(e.text), actor.tileX);
    // Times in the chain count from the start of this speech. lastUpdate is reset along with the
    // clock, or the next tick would add the time that passed before the speech began.
    scene.clock = 0;
    player.lastUpdate = platform::timeGetTime();
    if (voice >= 0) {
        // From now on this is the handle that counts; the end of an earlier voice no longer
        // matches in sceneSpeechEnded.
        player.waitedVoice = voice;
        return;
    }
    // Without a voice no end of sound will come, so the chain runs at once. One of its events may
    // speak and fail too, nesting this call; the done marks keep that finite.
    player.waitedVoice = kFailedVoice;
    runChainNow();
}

bool fires(const SceneEvent& e, bool namedPass, int32_t clock) {
    if (!e.enabled || e.done) return false;
    const std::string_view name = field(e.name);
    // An event with the first event's name fires in either pass, whatever its time.
    if (name == kFirstEventName) return true;
    if (namedPass) return e.time == kSceneByName && name == player.triggered;
    // With the clock at 2400, an event of the chain with time 2000 fires and one with time 3000
    // waits. Events marked kSceneByName are left to the named pass above.
    return e.time != kSceneByName && e.time <= clock && name == player.chain;
}

}  // namespace

void startScene(Scene& scene, const SceneActors& actors, SceneCallback callback, uint8_t argument) {
    // Replacing the whole player drops a previous scene without calling its callback. The events'
    // done marks are not cleared here, so events already marked done will not run again.
    player = ScenePlayer{};
    player.scene = &scene;
    player.actors = actors;
    player.callback = callback;
    player.argument = argument;
    player.lastUpdate = platform::timeGetTime();
    scene.stepCounter = 0;
    scene.toggle = 0;
    scene.clock = 0;
    scene.running = 1;
}

// Lets go of the scene without stopping its voice, changing its running mark or calling the
// callback; endScene is the way to finish it properly.
void forgetScene() { player = ScenePlayer{}; }

Scene* currentScene() { return player.scene; }
bool scenePlaying() { return player.scene && !player.stopped; }
bool isSceneStopped() { return player.stopped; }
void setSceneStepFlag(bool on) { player.stepFlag = on; }
bool sceneStepFlag() { return player.stepFlag; }
world::GameObject* sceneSpeaker() { return player.speaker; }
const char* sceneChainName() { return player.chain; }
const char* sceneTriggeredName() { return player.triggered; }
int32_t sceneWaitedVoice() { return player.waitedVoice; }

void tickScene(Scene& scene) {
    world::updateFigureSounds();
    // Every second call does the work, and the named and timed passes take turns at it. After
    // startScene the second call runs the timed pass, the fourth the named pass, and so on; the
    // figure sounds are updated on each call.
    scene.toggle ^= 1;
    if (scene.toggle) return;
    const uint32_t now = platform::timeGetTime();
    // The unsigned difference stays right when the millisecond counter wraps: from 4294967280 to
    // 16 it gives 32.
    scene.clock += static_cast<int32_t>(now - player.lastUpdate);
    player.lastUpdate = now;
    if (++scene.stepCounter >= 2) {
        scene.stepCounter = 0;
        runDueSceneEvents(true);
    } else {
        runDueSceneEvents(false);
    }
}

void runDueSceneEvents(bool namedPass) {
    reapSounds();
    Scene* scene = player.scene;
    if (!scene || !scene->running) return;
    for (int l = 0; l < kSceneActors; ++l) {
        if (!listRuns(*scene, l)) continue;
        for (int i = 0; i < scene->eventCounts[l]; ++i) {
            SceneEvent& e = scene->events[l][i];
            // The clock and names are read afresh for each event, so after a speak event the rest
            // of this pass is tested against the new chain and a clock of 0.
            if (!fires(e, namedPass, scene->clock)) continue;
            e.fired = 1;
            runSceneEvent(l, i);
            if (player.stopped) return;
        }
    }
}

void runSceneEvent(int list, int event) {
    Scene* scene = player.scene;
    if (!scene || list < 0 || list >= kSceneActors || event < 0 || event >= kSceneEvents) return;
    SceneEvent& e = scene->events[list][event];
    // Marked done before it runs, because a speech that fails runs the chain from inside this call
    // and could otherwise reach this same event again.
    e.done = 1;
    e.fired = 0;
    // The actor may be null or something other than a unit. Each case tests for what it needs, and
    // an event that finds nothing to act on still counts as done.
    world::Figure* actor = player.actors[list];
    world::Unit* unit = unitOf(actor);
    world::GameObject* object = actor ? actor->owner : nullptr;
    switch (e.kind) {
        case kSceneMoveToNamed:
            if (world::GameObject* target = unit ? namedObject(e) : nullptr; target && target->figure)
                unit->orderMoveTo(target->figure->tileX, target->figure->tileY, -1, 0, false, 0);
            break;
        case kSceneMoveToTile:
            if (world::WorldState* w = world::currentWorld(); unit && w && w->grid().inside(e.parameter1, e.parameter2))
                unit->orderMoveTo(e.parameter1, e.parameter2, -1, 0, false, 0);
            break;
        case kSceneActOnNamed:
            if (world::GameObject* target = unit ? namedObject(e) : nullptr) unit->orderTarget(target, -1, 0, false, 0);
            break;
        case kSceneFaceNamed:
            if (world::Figure* target = unit ? findNamedFigure(field(e.text)) : nullptr) {
                // On the same tile there is no step to take a direction from, so the actor keeps
                // the one it has.
                if (target->tileX != actor->tileX || target->tileY != actor->tileY)
                    actor->direction =
                        world::ArmyFigure::directionOfStep(actor->tileX, actor->tileY, target->tileX, target->tileY);
                actor->invalidate();
            }
            break;
        case kSceneFaceDirection:
            if (unit && e.parameter1 >= 0 && e.parameter1 < kDirections) {
                actor->direction = e.parameter1;
                actor->invalidate();
            }
            break;
        case kSceneSpeaker:
            if (object) player.speaker = object;
            break;
        case kSceneSpeak:
            if (actor) speak(*scene, e, *actor);
            break;
        case kSceneSelect:
            selectAloneQuietly(object);
            break;
        case kSceneDeselect:
            if (!object) break;
            object->deselect();
            // In the tutorial the whole selection is cleared; in other modes only the actor's
            // object is deselected.
            if (game::gameMode() == game::kTutorial)
                if (world::ObjectRegistry* registry = world::objectRegistry()) registry->deselectAll();
            break;
        case kSceneScreenState0:
        case kSceneScreenState1:
        case kSceneScreenState2:
            // The screen state is the distance from the first of the three kinds, so their
            // constants must stay consecutive.
            ui::setGameScreenState(static_cast<uint16_t>(e.kind - kSceneScreenState0));
            break;
        case kSceneCentre:
            if (actor) centreView(actor->tileX, actor->tileY);
            break;
        case kSceneEnd:
            endScene();
            // Comes after endScene, so it replaces any screen state the callback may have set.
            ui::setGameScreenState(2);
            player.speaker = nullptr;
            break;
        case kSceneAnimate:
            if (unit) static_cast<world::ArmyFigure*>(actor)->startIdleAction();
            break;
        case kSceneDismissActor:
        case kSceneDismissNamed: {
            world::GameObject* target = e.kind == kSceneDismissActor ? object : namedObject(e);
            if (!target) break;
            // dismissSelection takes no object and works on the selection, so the target has to be
            // selected alone first; otherwise whatever was selected before would be dismissed.
            target->selectAlone(false);
            ui::dismissSelection();
            break;
        }
        case kSceneNightfall:
        case kSceneDaybreak:
            if (view::WorldEffects* effects = view::worldEffects()) {
                if (e.kind == kSceneNightfall) effects->dayNight().beginNightfall(kDayNightStep);
                else effects->dayNight().beginDaybreak(kDayNightStep);
            }
            break;
        case kSceneRain:
            if (view::WorldEffects* effects = view::worldEffects()) effects->weather().startMediumRain();
            break;
        case kSceneStorm:
            if (view::WorldEffects* effects = view::worldEffects()) effects->weather().startMediumStorm();
            break;
        case kSceneDrawRain:
        case kSceneDrawRainAgain:
            drawPrecipitation();
            break;
        case kSceneGlide:
            if (actor) glideViewTo(actor->tileX, actor->tileY);
            break;
        case kSceneSelectAndSpeak:
            if (!actor || !object) break;
            object->selectAlone(false);
            // Set before speaking: if the speech fails, the chain runs inside speak, and a speaker
            // chosen or cleared there must not be overwritten afterwards.
            player.speaker = object;
            speak(*scene, e, *actor);
            break;
        case kSceneResetPanel:
            ui::closeAndRestorePanel();
            break;
        case kSceneSwitch:
            // Numbers outside -1 to 15 are ignored, as is the event when there is no trigger
            // runtime. Any second parameter other than 0 turns the switch on.
            if (TriggerRuntime* runtime = triggerRuntime(); runtime && e.parameter1 >= -1 && e.parameter1 <= 15)
                setTriggerSwitch(*runtime, e.parameter1, e.parameter2 != 0);
            break;
        default:
            break;
    }
}

void skipSceneSpeech() {
    if (!player.scene || player.stopped || player.waitedVoice < 0) return;
    stopVoice(player.waitedVoice);
    // Cleared before the chain runs, since an event of the chain may start a new speech and store
    // its handle here.
    player.waitedVoice = kNoVoice;
    runChainNow();
}

void sceneSpeechEnded(int32_t voice) {
    // Ends of other sounds are ignored, and so is a speech that was skipped or replaced, as its
    // handle is no longer the one waited for.
    if (!player.scene || voice < 0 || voice != player.waitedVoice) return;
    player.waitedVoice = kNoVoice;
    std::memcpy(player.triggered, player.chain, sizeof player.triggered);
    // With the chain name gone, timed events the speech did not reach no longer match: after a
    // speech of 4000 ms, one set for 5000 does not run.
    player.chain[0] = '\0';
    // Starts the turn order again: the next working tick makes a timed pass, and the one after it
    // makes the named pass that finds the triggered events.
    player.scene->stepCounter = 0;
}

void stopSceneClock() {
    if (!player.scene) return;
    player.scene->running = 0;
    player.scene->clock = 0;
}

void endScene() {
    if (!player.scene) return;
    // Set before anything else so that the event loop that led here returns as soon as the event
    // is finished.
    player.stopped = true;
    stopSceneClock();
    if (gfx::Display* display = core::appGlobals().display) display->clearPresentExclusion();
    if (SceneCallback callback = player.callback) {
        // Cleared before the call, so a second endScene, even one made from inside the callback,
        // does not call it again.
        player.callback = nullptr;
        callback(player.argument);
    }
}

void tickSceneFocus() {
    if (!scenePlaying() || !player.speaker || !player.speaker->figure) return;
    // The speaker's figure alone is ticked, and with the game's time, not the millisecond clock
    // that drives the scene.
    player.speaker->figure->tick(core::gameTime());
}

}  // namespace campaign
