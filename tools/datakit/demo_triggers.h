#pragma once
// The scenario triggers of the demo set and the fixtures of the trigger tests: the tutorial's
// four steps, one trigger for each condition, the runtime's save chunk, and the sounds the
// tutorial's play-sound actions name (one in each place such a sound may lie).
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/trigger_runtime.h"
#include "campaign/trigger_table.h"
#include "datakit/demo_sound_writer.h"

namespace datakit {

// The tutorial's sounds: in "Assets\SoundFX.xcr", the language's "GameSpeech.xcr" and
// "CampaignSpeech.xcr", and loose in the data folder ("Data/<name>.wav").
inline constexpr const char* kTutorialHornSound = "TutorialHorn";
inline constexpr const char* kTutorialVoiceSound = "TutorialVoice";
inline constexpr const char* kTutorialTaleSound = "TutorialTale";
inline constexpr const char* kTutorialDrumSound = "TutorialDrum";
inline constexpr const char* kDemoCampaignSpeechArchive = "English/CampaignSpeech.xcr";
inline constexpr const char* kDemoLooseSoundFolder = "Data";

// The tutorial's steps: the opening at second 1 (trigger 1); selecting a unit sets switch 1
// (trigger 2); a unit of side 0 walking into the area behind it (trigger 3, needs switch 1); and
// the third of side 1's placed miners killed by side 0 wins (trigger 4). Trigger 0 is the
// standard trigger that the game start fills.
inline constexpr int kTutorialAreaX = 11, kTutorialAreaY = 9, kTutorialAreaSize = 3;
inline constexpr const char* kTutorialMinerCode = "ADWK";
inline constexpr int kTutorialMiners = 3;
inline constexpr int kTutorialMinerX = 13, kTutorialMinerY = 12;  // the first; the others east of it
inline constexpr int kTutorialStepSwitch = 1;
void fillTutorialTriggers(campaign::TriggerTable& table);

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
