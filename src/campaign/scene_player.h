#pragma once
// The scripted scene player: a scene on the battle map with up to five actors (figures on the
// map), each with a list of up to 30 events. An event fires once: at the start of the scene
// ("First Event"), a time after the last speech began, or when a named speech has ended; it then
// carries out one of 27 actions (move, attack, face, speak, camera, weather, trigger switch, end).
//
// The frame step ticks the scene (`tickScene`), the game screen passes Space, Enter and Escape to
// it (`skipSceneSpeech`), and the end of a voice reaches it (`sceneSpeechEnded`). The player keeps
// one scene at a time; nothing in the game loads one yet, so `startScene` is the one way in.
#include <array>
#include <cstdint>

namespace world {
class Figure;
class GameObject;
}  // namespace world

namespace campaign {

constexpr int kSceneActors = 5;
constexpr int kSceneEvents = 30;
constexpr int kSceneNameBytes = 20;
constexpr int kSceneKinds = 27;         // action kinds 0-26
constexpr int32_t kSceneByName = -1;    // an event time that fires only by name
constexpr int32_t kNoVoice = -1;        // no voice waited for
constexpr int32_t kFailedVoice = -2;    // a speech that did not play
constexpr const char* kFirstEventName = "First Event";
constexpr uint32_t kSceneGlideStepMs = 30;
constexpr int kSceneGlideReach = 60;    // tiles from the view centre within which the view glides
constexpr int kSceneSpeechVolume = 127;

// Action kinds.
enum SceneAction : int32_t {
    kSceneMoveToNamed = 0,
    kSceneMoveToTile = 1,
    kSceneActOnNamed = 2,
    kSceneFaceNamed = 3,
    kSceneFaceDirection = 4,
    kSceneSpeaker = 5,
    kSceneSpeak = 6,
    kSceneSelect = 7,
    kSceneDeselect = 8,
    kSceneScreenState0 = 9,
    kSceneScreenState1 = 10,
    kSceneScreenState2 = 11,
    kSceneCentre = 12,
    kSceneEnd = 13,
    kSceneAnimate = 14,
    kSceneDismissActor = 15,
    kSceneDismissNamed = 16,
    kSceneNightfall = 17,
    kSceneDaybreak = 18,
    kSceneRain = 19,
    kSceneDrawRain = 20,
    kSceneStorm = 21,
    kSceneDrawRainAgain = 22,
    kSceneGlide = 23,
    kSceneSelectAndSpeak = 24,
    kSceneResetPanel = 25,
    kSceneSwitch = 26,
};

struct SceneEvent {
    int32_t enabled = 0;
    int32_t kind = 0;                     // 0-26; others do nothing
    char text[kSceneNameBytes] = {};      // a name or a sound name
    char name[kSceneNameBytes] = {};
    int32_t time = kSceneByName;          // ms after the last speech began; -1: by name only
    uint8_t done = 0;
    uint8_t fired = 0;
    int32_t parameter1 = 0;
    int32_t parameter2 = 0;
};

struct Scene {
    int16_t stepCounter = 0;  // the half-rate steps, 0 or 1
    uint8_t toggle = 0;       // flips every frame; the scene advances on every second one
    uint8_t running = 0;
    int32_t eventCounts[kSceneActors] = {};  // a count outside 0-30 runs no event of that list
    std::array<std::array<SceneEvent, kSceneEvents>, kSceneActors> events{};
    int32_t listActive[kSceneActors] = {};
    int32_t clock = 0;  // ms since the scene clock was last reset
};

// Called once when the scene ends, with the argument given at the start.
using SceneCallback = void (*)(uint8_t argument);

using SceneActors = std::array<world::Figure*, kSceneActors>;

// Makes the scene the running one (running 1, clock and steps from zero, no speech, no names)
// with its actors (a null slot: no actor) and its completion callback (null: none). The caller
// keeps the scene and the figures alive until the scene is forgotten.
void startScene(Scene& scene, const SceneActors& actors, SceneCallback callback, uint8_t argument = 0);
// Forgets the scene without ending it (no callback): the player is idle again.
void forgetScene();

// The running scene (null: none).
Scene* currentScene();
// A scene exists and has not been stopped: the game screen gives it the keys, the triggers and
// computer players wait.
bool scenePlaying();
bool isSceneStopped();
void setSceneStepFlag(bool on);
bool sceneStepFlag();

// The frame step: the figures' sounds, then on every second call the clock and a pass (the named
// pass on every second of those).
void tickScene(Scene& scene);
// One pass over the active lists: "First Event", then by the pass the triggered name's by-name
// events or the chain's events whose time has come.
void runDueSceneEvents(bool namedPass);
// Carries out event e of list l (marked done first); lists past 5, events past 30: nothing.
void runSceneEvent(int list, int event);
// Space, Enter, Escape: the waited-for speech stops and the chain's events run at once, the
// scene's end last.
void skipSceneSpeech();
// A voice ended; the waited-for one moves the chain to the triggered name.
void sceneSpeechEnded(int32_t voice);
// The scene stops: the clock, the present exclusion, the callback (once).
void endScene();
void stopSceneClock();

// The focus object (the current speaker) takes its figure's per-tick step while the game screen
// does not run the world.
void tickSceneFocus();
world::GameObject* sceneSpeaker();
// The player's names and voice, for the owners that show them.
const char* sceneChainName();
const char* sceneTriggeredName();
int32_t sceneWaitedVoice();

}  // namespace campaign
