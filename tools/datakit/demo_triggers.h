#pragma once
// The scenario triggers of the demo set and the fixtures of the trigger tests: the tutorial's
// four steps, one trigger for each condition, the runtime's save chunk, the sounds the
// tutorial's play-sound actions name (one in each place such a sound may lie), the message chime,
// the victory and defeat sounds, a speech for scripted scenes, and a conversation at the start.
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "datakit/demo_sound_writer.h"
#include "datakit/feature_sprite_writer.h"

namespace datakit {

// The tutorial's sounds: in "Assets\SoundFX.xcr", the language's "GameSpeech.xcr" and
// "CampaignSpeech.xcr", and loose in the data folder ("Data/<name>.wav").
inline constexpr const char* kTutorialHornSound = "TutorialHorn";
inline constexpr const char* kTutorialVoiceSound = "TutorialVoice";
inline constexpr const char* kTutorialTaleSound = "TutorialTale";
inline constexpr const char* kTutorialDrumSound = "TutorialDrum";
inline constexpr const char* kDemoCampaignSpeechArchive = "English/CampaignSpeech.xcr";
inline constexpr const char* kDemoLooseSoundFolder = "Data";
// In the effects archive beside the horn: the message window's chime and the sounds of the
// victory and defeat sequences.
inline constexpr const char* kMessageChimeSound = "Bing.wav";
inline constexpr const char* kVictorySound = "Victory.wav";
inline constexpr const char* kDefeatSound = "Defeat.wav";
// In the campaign speech archive: a speech of 1.2 s that a scripted scene's actor may speak.
inline constexpr const char* kDemoSceneSpeech = "SceneWelcome";

// The tutorial's steps: the opening at second 1 (trigger 1: message "TUT01" with the chime, the
// horn, a help balloon on the message, the view moved to the player's footmen); selecting a unit
// (trigger 2: sets switch 1, a voice, message "TUT02", the area to walk to revealed), which also
// marks that area with the waymark (trigger 5, timed behind switch 1); a unit of side 0 walking
// into that area (trigger 3, needs switch 1: message "TUT03", a tale, a help balloon, the
// waymark taken away); and the third of side 1's placed miners killed by side 0 (trigger 4: a
// drum, then victory). Trigger 0 is the standard trigger that the game start fills. The message
// texts, pictures and balloons: datakit/tutorial_texts.h.
//
// The area lies west of the keep, in the corner between the keep, the lake and the map's edge:
// no way from the footmen to the enemy or around the keep crosses it, so only a walk onto the
// marked ground advances the tutorial.
inline constexpr int kTutorialAreaX = 1, kTutorialAreaY = 6, kTutorialAreaSize = 3;
inline constexpr const char* kTutorialMinerCode = "ADWK";
inline constexpr int kTutorialMiners = 3;
inline constexpr int kTutorialMinerX = 21, kTutorialMinerY = 12;  // the first; the others east of it
inline constexpr int kTutorialStepSwitch = 1;
inline constexpr int kTutorialViewX = 5, kTutorialViewY = 9;
inline constexpr int kTutorialRevealRadius = 4;
inline constexpr const char* kTutorialMessages[3] = {"TUT01", "TUT02", "TUT03"};
// The balloons' keys: the first is a line of the language's "Tutorial.cfg", the second a text
// in the data folder.
inline constexpr const char* kTutorialBalloons[2] = {"TUT01B", "TUT03B"};
// A boulder on the tutorial map, for the actions that place and remove features.
inline constexpr const char* kTutorialFeatureCode = "FRK1";
inline constexpr int kTutorialFeatureX = 9, kTutorialFeatureY = 4;
void fillTutorialTriggers(campaign::TriggerTable& table);

// A conversation scenario's table: the standard trigger, then one that plays the named script for
// side 0 at the given game second, once.
void fillConversationTriggers(campaign::TriggerTable& table, const char* script, int second);

// A campaign battle's table: the standard trigger, then one that ends the game for side 0 at
// the given game second, once: a victory, or a defeat.
inline constexpr int kDemoBattleOutcomeSecond = 10;
void fillBattleOutcomeTriggers(campaign::TriggerTable& table, bool victory, int second);

// A trigger of a condition 0-41 for every player, in use, with a value and parameter that a
// small game can meet, once only (timed triggers at second 2, area triggers of size 3 around
// tile 10, 10).
campaign::Trigger conditionFixture(int condition);
// The table of every condition's fixture after the standard trigger.
campaign::TriggerTable conditionFixtureTable();

// "SEVC" with its head, as a saved game holds it.
std::vector<uint8_t> triggerRuntimeChunkBytes(const campaign::TriggerRuntime& runtime);

// The tutorial's sounds for each archive, and the loose one.
std::vector<DemoSoundFile> demoTriggerEffectSounds();
std::vector<DemoSoundFile> demoTriggerSpeechSounds();
std::vector<DemoSoundFile> demoTriggerCampaignSounds();
DemoSoundFile demoTriggerLooseSound();

}  // namespace datakit
