#pragma once
// Experience and levels.
//
// Ordinary units keep their experience (0-20000) and level (0-19) in their statistics block and
// grow by fixed tables at each level. Heroes keep their experience in their side's hero record
// (and the local player's also in the current hero record); their levels are raised by the
// level-up window against `rules::experienceForLevel` (rules/hero_levels.h).
//
// Who calls what: all game code grants experience through `gainExperience`; a unit's death
// calls `awardKillExperience` on every machine, so levels agree everywhere. What the experience
// needs from outside the world (the view, sounds, floating texts, healing, statistics) comes
// through ExperienceServices; tests install their own with `setExperienceServices`.
#include <cstdint>

#include "rules/hero_levels.h"
#include "rules/type_code.h"

namespace world {

struct UnitStats;
class Unit;

// Adds an amount to an ordinary unit's experience (kept within 0-20000) and raises its level as
// far as the thresholds allow; returns the number of levels gained.
int applyUnitExperience(rules::TypeCode code, UnitStats& stats, int16_t amount);
// Raises the statistics by one level; nothing at level 19.
void levelUp(rules::TypeCode code, UnitStats& stats);

// The one entry for every experience gain (and the drain's loss) of a unit or hero.
void gainExperience(Unit& unit, int32_t amount);
// The experience a kill earns, handed out when `victim` dies at the hands of `killer`.
void awardKillExperience(Unit& killer, Unit& victim);

// A hero's values from its side's hero record while the side's hero unit exists, otherwise the
// unit's own.
int unitLevel(const Unit& unit);
int32_t unitExperience(const Unit& unit);

class ExperienceServices {
public:
    virtual ~ExperienceServices() = default;

    // Time for spacing the level-up sound (the game clock).
    virtual int32_t now();
    // While set (a byte of the current hero record), the local player's hero gains no experience.
    virtual bool heroProgressLocked();
    virtual bool tileInView(int x, int y);
    virtual void spawnEffect(Unit& unit, rules::TypeCode effect);
    virtual void playSoundAt(const char* fileName, int x, int y);
    // A floating text over the unit (style, milliseconds).
    virtual void showText(Unit& unit, const char* text, int style, int ms);
    // Heals the unit on the host (the amount travels to the other machines).
    virtual void healUnit(Unit& unit, int amount);
    // Statistics: a unit of a type row counted for a side (kind 1 created, 2 killed by the side
    // with the victim's side and whether it was a hero, 0 lost); an event of a side.
    virtual void countUnitStatistic(int typeIndex, int kind, int side, int otherSide, bool victimIsHero);
    virtual void countSideRecordEvent(int side, int event);
    // The control panel redraws one of the hero values it shows.
    virtual void redrawHeroValue(int which);

    // Game time of the last level-up sound; none yet while `soundPlayed` is false.
    int32_t lastSoundAt = 0;
    bool soundPlayed = false;
};

ExperienceServices& experienceServices();
// Installs a replacement (null restores the default); the caller keeps ownership.
void setExperienceServices(ExperienceServices* services);

}  // namespace world
