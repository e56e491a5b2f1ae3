#pragma once
// What a hero may look and sound like: the portraits of each race, the battle figures (unit type
// codes and the archives of their animations) and which of them each race may use, and the voice
// sets with each race's full list (English) and short list (other languages). Sized for the
// running revision: 16 races, 17 figures and 20 voice sets in the earlier one, whose per-race
// lists leave out what lies beyond those tables.
#include <cstdint>
#include <span>

namespace frontend {

constexpr int kMaxHeroFigures = 46;
constexpr int kMaxVoiceSets = 24;
constexpr int kMaxRacePortraits = 45;

struct HeroFigure {
    const char* code;     // four-letter unit type
    const char* archive;  // the side archive holding its animations
};

struct VoiceSet {
    const char* code;     // four-letter voice code
    const char* archive;  // base name of its voice archive
};

int heroFigureCount();
int voiceSetCount();
// Null outside the tables.
const HeroFigure* heroFigure(int n);
const VoiceSet* voiceSet(int n);
uint32_t heroFigureCode(int n);  // 0 outside the table
uint32_t voiceSetCode(int n);    // 0 outside the table
// The first figure or voice set with the code; -1 when none.
int findHeroFigure(uint32_t code);
int findVoiceSet(uint32_t code);
// "<code>DeathBlow.wav".
void voicePreviewSound(int n, char* out, int outSize);

// Per-race lists; empty outside the race table.
std::span<const int16_t> racePortraits(int race);
std::span<const int16_t> raceFigures(int race);
// The full list when the language number is 0 (English), else the short list.
std::span<const int16_t> raceVoiceSets(int race);
// The first portrait of the race's list, 0 when it has none.
int firstRacePortrait(int race);
// The first voice set of the race's list in use; -1 when it has none.
int voiceSetForRace(int race);

}  // namespace frontend
