#pragma once
// The new-hero record: the one hero record that the create-hero and appearance screens build,
// and the rules that make any record a fresh hero of a race and class (starting attributes,
// starting skills, portrait, unit type and voice set). Computer players' heroes are made with the
// same rules. The tables have a row for each race and class of the running revision; a race or
// class outside them (from a file or a peer) changes nothing.
#include <cstdint>

namespace rules {
struct HeroRecord;
}

namespace frontend {

constexpr int kMaxHeroRaces = 20;
constexpr int kMaxHeroClasses = 32;
constexpr int kStartingSkillEntries = 5;
constexpr int kHeroAttributes = 4;
constexpr int kHeroRecordVersion = 2;
constexpr int kHeroPortraitOffset = 88;
constexpr int kPermanentDeathOffset = 84;
constexpr int kTournamentFlagOffset = 4;
constexpr int kFileNameOffset = 8;
constexpr int kFileNameSize = 20;

struct StartingSkill {
    int16_t code;           // 0: no entry
    int16_t firstLevel;     // the first hero level at which it can be raised
    int16_t startLevel;
};

// Races and classes of the running revision (20 and 32; 16 and 28 in the earlier one).
int heroRaceCount();
int heroClassCount();
bool validHeroRace(int race);
bool validHeroClass(int heroClass);

// The race's or class's modifier of attribute i (0-3); 0 outside the tables.
int raceAttributeModifier(int race, int attribute);
int classAttributeModifier(int heroClass, int attribute);
// Entry k (0-4) of the race's or class's starting skills; an empty entry outside the tables.
StartingSkill raceStartingSkill(int race, int k);
StartingSkill classStartingSkill(int heroClass, int k);
// The hero unit type of a new hero of the race (a four-letter code), 0 outside the table.
uint32_t heroUnitTypeForRace(int race);
// The code of the race's default voice set; "AVHX" for a race outside the table.
uint32_t raceVoiceSetCode(int race);

// The record the hero screens build (lives for the whole run).
rules::HeroRecord& newHeroRecord();

// Clears a record to a fresh level-1 hero: zeros, the eight spell hotkeys -1, version 2, the
// byte after the hotkeys 4, four key bytes of 1-255 from the game dice; then its starting
// skills. Null: the new-hero record.
void resetNewHero(rules::HeroRecord* record = nullptr);
// Race and class of the new-hero record, with everything that depends on them.
void setNewHeroRace(int race);
void setNewHeroClass(int heroClass);
// The same for any record; false (record unchanged) for a race or class outside the tables.
bool setRecordRace(int race, rules::HeroRecord& record);
bool setRecordClass(int heroClass, rules::HeroRecord& record);
// Attribute i = 5 + race modifier + class modifier, on the new-hero record or a given one.
void computeStartingAttributes();
void computeStartingAttributes(rules::HeroRecord& record);
// The ten skill slots from the record's race and class: the race's and class's entries k in
// turn, a skill both give made raisable from level 1 and two levels higher; then ordered by the
// first raisable level, the higher skill level first among equals.
void initNewHero(rules::HeroRecord& record);

}  // namespace frontend
